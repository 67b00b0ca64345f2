// playstr(midiurl, itimes): the HTML of a hymn's player. The player plays the
// hymn's MIDI file from the "midi" folder beside cfg, itimes times, at once.
var hymnPlayer = null;
var hymnUrl = "";
var hymnTimes = 1;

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
  try {
    hymnPlayer = new ActiveXObject("pendrik.hymnplayer");
    hymnPlayer.Play(pn, itimes);
  } catch (e) {
    hymnPlayer = null;
  }
  return "<span id=Player style=\"display:inline-block;width:400px;height:64px;vertical-align:middle\">"
    + "<input type=button value=\"&#x25B6;\" onclick=\"hymnPlay()\"> "
    + "<input type=button value=\"&#x25A0;\" onclick=\"hymnStop()\"> "
    + midiurl + "</span>";
}

function hymnPlay()
{
  if (hymnPlayer) hymnPlayer.Play(hymnUrl, hymnTimes);
}

function hymnStop()
{
  if (hymnPlayer) hymnPlayer.Stop();
}
