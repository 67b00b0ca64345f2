// Page script of every interactive built-in page: creates the page's
// component object and hands it the document's events.
window.onerror = killErrors;

var fso;
if (typeof(fso) == "undefined") fso = new ActiveXObject("zendorix.zvq");
var et, etp, nome;

window.onload = init;
document.onmouseover = MouseOver;
document.onmouseout = MouseOut;
document.onclick = MouseClick;
document.ondblclick = MouseClick;
document.documentElement.onkeypress = pF10;
document.documentElement.onkeydown = ctrlKeys;
document.oncontextmenu = nocontextmenu;
document.onmousedown = norightclick;
window.onunload = unLoad;
window.onresize = fix;
window.onscroll = fix;

function init() {
  fso.AddBibleLink();
  fix();
}

function fix() {
  nome = navigator.appName;
  if (typeof(bar) == "object") {
    var a = document.body.scrollTop - bar[0].offsetHeight + 15;
    bar[1].style.top = a;
    bar[0].style.top = a;
    bar[1].style.left = document.body.clientWidth - 15;
    bar[0].style.left = document.body.clientWidth - 30;
  }
}

function MouseOver() {
  et = event.srcElement;
  etp = et;
  while (etp.parentElement && etp.id != "BGCLR") etp = etp.parentElement;
  if (etp.id == "BGCLR") etp.style.backgroundColor = fso.FixResult("GetRdClr");
  fso.MouseOver();
}

function MouseOut() {
  et = event.srcElement;
  if (et.id == "BGCLR") et.style.backgroundColor = "";
  else if (etp.id == "BGCLR") etp.style.backgroundColor = "";
  fso.MouseOut();
}

function MouseClick() {
  fso.MouseClick();
}

// The component reads the key-press code: Ctrl+C 3, Ctrl+X 24, Ctrl+Enter 10.
// The browser sends no key-press for these, so ctrlKeys makes one from the
// key-down; a real key-press for them is not passed on a second time.
function pF10() {
  if (event.isTrusted && event.ctrlKey && ctrlCode(event) != 0) return;
  fso.pF10();
}

function ctrlCode(e) {
  if (!e.ctrlKey || e.altKey) return 0;
  var k = e.keyCode;
  if (k == 67 || k == 99 || k == 3) return 3;
  if (k == 88 || k == 120 || k == 24) return 24;
  if (k == 13 || k == 10) return 10;
  return 0;
}

function ctrlKeys() {
  var c = ctrlCode(event);
  if (c == 0 || !event.isTrusted) return;
  // Ctrl+C copies as the component copies (without verse numbers and note
  // marks), not as the browser would.
  if (c == 3) event.preventDefault();
  var k = new KeyboardEvent("keypress", {bubbles: true, cancelable: true, ctrlKey: true, shiftKey: event.shiftKey});
  Object.defineProperty(k, "keyCode", {value: c});
  Object.defineProperty(k, "charCode", {value: c});
  Object.defineProperty(k, "which", {value: c});
  document.documentElement.dispatchEvent(k);
}

function killErrors(msg, url, line) {
  return true;
}

function norightclick(e) {
  if (window.Event) {
    if (e.which == 2 || e.which == 3) {
      e.cancelBubble = true;
      e.returnValue = false;
      return false;
    }
  } else if ((event.button & 2) == 2) {
    event.cancelBubble = true;
    event.returnValue = false;
    return false;
  }
}

function nocontextmenu() {
  event.cancelBubble = true;
  event.returnValue = false;
  return false;
}

function unLoad() {
  delete fso;
  fso = null;
}

function fMouseClick() {
  event.cancelBubble = true;
  event.returnValue = false;
}
