// Demo copy of the page script: creates the component and hands it the
// page's mouse and key events.
var fso;
try { fso = new ActiveXObject("zendorix.zvq"); } catch (e) {}
function zvqCall(name) {
  try { if (fso) return fso[name](); } catch (e) {}
  return 0;
}
document.onmouseover = function () { zvqCall("MouseOver"); };
document.onmouseout = function () { zvqCall("MouseOut"); };
document.onclick = function () { return zvqCall("MouseClick") != 1; };
window.onerror = function () { return true; };
window.addEventListener("load", function () { zvqCall("AddBibleLink"); });
