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

// By the set of visible frames: the columns of lctrl (null: the saved
// ones), the rows of cctrl (undefined: unchanged, null: the saved ones),
// its columns, and the borders of lctrl and cctrl.
var layouts = {
  1: ["*,0", undefined, "", [0, 0], [0, 0]],
  2: ["0,*", "*,0", "", [0, 0], [0, 0]],
  3: [null, "*,0", "", [10, 4], [0, 0]],
  4: ["0,*", "0,*", "", [0, 0], [0, 0]],
  5: [null, "0,*", "", [10, 4], [0, 0]],
  6: ["0,*", "", "50%,*", [10, 4], [0, 0]],
  7: [null, null, "", [10, 4], [10, 4]]
};

function SwitchFrm(fmid) {
  if (fmid != 1 && fmid != 2 && fmid != 4) return;
  // The last visible frame stays.
  if ((layout ^ fmid) == 0) return;
  layout ^= fmid;
  var l = lctrl.cols, c = cctrl.rows;
  if (l != "0,*" && l != "*,0" && l != "") lcols = l;
  if (c != "0,*" && c != "*,0" && c != "") crows = c;
  var set = layouts[layout];
  cctrl.cols = set[2];
  lctrl.cols = set[0] === null ? lcols : set[0];
  if (set[1] !== undefined) cctrl.rows = set[1] === null ? crows : set[1];
  setclose(lctrl, set[3][0], set[3][1]);
  setclose(cctrl, set[4][0], set[4][1]);
}
