// playstr(midiurl, itimes): the HTML of a hymn's player. The player plays the
// hymn's MIDI file from the "midi" folder beside cfg, itimes times, at once.
var hymnPlayer = null;
var hymnUrl = "";
var hymnTimes = 1;
// Said beside the buttons when nothing can sound: no MIDI output device
// (or no player at all).
var hymnNoOutput = "\u6CA1\u6709MIDI\u8F93\u51FA\u8BBE\u5907\uFF0C\u4E0D\u80FD\u64AD\u653E\u3002";

// The hymn's file in the "midi" folder beside the cfg folder `cfg` (with its
// trailing backslash). The cfg folder is the last "cfg" of the path.
function hymnPath(cfg, midiurl)
{
  var at = cfg.lastIndexOf("cfg");
  if (at >= 0) cfg = cfg.substring(0, at) + "midi" + cfg.substring(at + 3);
  return cfg + midiurl;
}

function playstr(midiurl, itimes)
{
  var o = new ActiveXObject("zendorix.zvq");
  var pn = o.FixResult("GetPath()");
  delete o;
  o = null;
  pn = hymnPath(typeof(pn) == "string" ? pn : "", midiurl);
  hymnUrl = pn;
  hymnTimes = itimes;
  var silent = false;
  try {
    hymnPlayer = new ActiveXObject("pendrik.hymnplayer");
    silent = !hymnPlayer.Play(pn, itimes) && hymnPlayer.NoOutput;
  } catch (e) {
    hymnPlayer = null;
    silent = true;
  }
  return "<span id=Player style=\"display:inline-block;width:400px;height:64px;vertical-align:middle\">"
    + "<input type=button value=\"&#x25B6;\" onclick=\"hymnPlay()\"> "
    + "<input type=button value=\"&#x25A0;\" onclick=\"hymnStop()\"> "
    + midiurl + " <span id=PlayerNote style=\"color:#c00000\">" + (silent ? hymnNoOutput : "") + "</span></span>";
}

// Tells beside the buttons why nothing sounds (empty: nothing to tell).
function hymnNote(text)
{
  var note = document.getElementById("PlayerNote");
  if (note) note.innerText = text;
}

function hymnPlay()
{
  if (!hymnPlayer) {
    hymnNote(hymnNoOutput);
    return;
  }
  var playing = hymnPlayer.Play(hymnUrl, hymnTimes);
  hymnNote(!playing && hymnPlayer.NoOutput ? hymnNoOutput : "");
}

function hymnStop()
{
  if (hymnPlayer) hymnPlayer.Stop();
}
