// Frame script of the daily-study framesets: shows and hides the three
// reading frames (hidden manna 1, study notes 2, outline 4).
var layout = 7;
var lcols, crows;

// The frames by their ids are their windows, so that the reader's
// "wzd.NextDay();" and the wizard's reloads reach the pages in them.
(function () {
  var ids = ["wzd", "hdmn", "orcj", "outl"];
  for (var i = 0; i < ids.length; i++) {
    (function (id) {
      Object.defineProperty(window, id, {
        configurable: true,
        get: function () {
          var f = document.getElementById(id);
          return f ? f.contentWindow : undefined;
        }
      });
    })(ids[i]);
  }
})();

function setclose(o, i, j) {
  o.setAttribute("frameborder", i);
  o.setAttribute("framespacing", j);
  o.setAttribute("border", j);
}

function SwitchFrm(fmid) {
  if (fmid != 1 && fmid != 2 && fmid != 4) return;
  // The last visible frame stays.
  if ((layout ^ fmid) == 0) return;
  layout ^= fmid;
  var l = lctrl.cols, c = cctrl.rows;
  if (l != "0,*" && l != "*,0" && l != "") lcols = l;
  if (c != "0,*" && c != "*,0" && c != "") crows = c;
  cctrl.cols = "";
  switch (layout) {
    case 1:
      lctrl.cols = "*,0";
      setclose(lctrl, 0, 0);
      setclose(lctrl, 0, 0);
      setclose(cctrl, 0, 0);
      break;
    case 2:
      lctrl.cols = "0,*";
      cctrl.rows = "*,0";
      setclose(lctrl, 0, 0);
      setclose(cctrl, 0, 0);
      break;
    case 3:
      lctrl.cols = lcols;
      cctrl.rows = "*,0";
      setclose(lctrl, 10, 4);
      setclose(cctrl, 0, 0);
      break;
    case 4:
      lctrl.cols = "0,*";
      cctrl.rows = "0,*";
      setclose(lctrl, 0, 0);
      setclose(cctrl, 0, 0);
      break;
    case 5:
      lctrl.cols = lcols;
      cctrl.rows = "0,*";
      setclose(lctrl, 10, 4);
      setclose(cctrl, 0, 0);
      break;
    case 6:
      lctrl.cols = "0,*";
      cctrl.cols = "50%,*";
      cctrl.rows = "";
      setclose(lctrl, 10, 4);
      setclose(cctrl, 0, 0);
      break;
    case 7:
      lctrl.cols = lcols;
      cctrl.rows = crows;
      setclose(lctrl, 10, 4);
      setclose(cctrl, 10, 4);
      break;
  }
}
