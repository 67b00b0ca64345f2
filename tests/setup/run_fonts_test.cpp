// The font step of the full setup.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "run_kalvex.h"

namespace {

const char* const kFonts[] = {"SimYou.ttf", "AWEMA.TTF", "WINGDNG3.TTF", "pendrikfont.ttf",
                              "jianpu2.5.1.ttf"};

// An installation with all five fonts and a stand-in fc-cache that notes
// its arguments.
void MakeInstallation(fx::Installation& inst) {
  inst.Write("bible.ini", "[config]\r\n");
  inst.AddComponent();
  for (const char* font : kFonts) inst.Write(font, std::string("new ") + font);
  fx::WriteFile(inst / "bin/fc-cache",
                "#!/bin/sh\necho \"$@\" >> '" + inst / "bin/fc-cache.log" + "'\n");
  chmod((inst / "bin/fc-cache").c_str(), 0755);
  inst.path = inst / "bin";
}

TEST(Fonts, Cases) {
  struct Case {
    const char* name;
    std::vector<std::string> installed;  // in the fonts folder before the run
    bool fcCacheThere;
    bool quiet;
    bool fcCacheRun;
    bool notice;
  };
  const Case cases[] = {
      {"none installed", {}, true, false, true, false},
      {"all installed: nothing to register", {"SimYou.ttf", "AWEMA.TTF", "WINGDNG3.TTF",
       "pendrikfont.ttf", "jianpu2.5.1.ttf"}, true, false, false, false},
      {"only the notation font missing", {"SimYou.ttf", "AWEMA.TTF", "WINGDNG3.TTF",
       "pendrikfont.ttf"}, true, false, true, false},
      {"only the first font differs: replaced, nothing to register",
       {"AWEMA.TTF", "WINGDNG3.TTF", "pendrikfont.ttf", "jianpu2.5.1.ttf"}, true, false, false,
       false},
      {"no fc-cache: notice", {}, false, false, false, true},
      {"no fc-cache, quiet: no notice", {}, false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fx::Installation inst;
    MakeInstallation(inst);
    if (!c.fcCacheThere) kx::RemoveFile(inst / "bin/fc-cache");
    fx::WriteFile(inst.fonts() + "/SimYou.ttf", "old SimYou.ttf");
    for (const std::string& font : c.installed)
      if (font != "SimYou.ttf") fx::WriteFile(inst.fonts() + "/" + font, "old " + font);
    fx::RunResult r = c.quiet ? inst.Run({"-q"}) : inst.Run({});
    EXPECT_EQ(r.status, 0) << r.err;
    // The first font is always brought up to date; the others are only added.
    EXPECT_EQ(fx::ReadFile(inst.fonts() + "/SimYou.ttf"), "new SimYou.ttf");
    for (int i = 1; i < 5; ++i) {
      bool was = false;
      for (const std::string& f : c.installed) was = was || f == kFonts[i];
      EXPECT_EQ(fx::ReadFile(inst.fonts() + "/" + kFonts[i]),
                std::string(was ? "old " : "new ") + kFonts[i]);
    }
    // Our arrows font, once installed, answers for the face the pages name;
    // an arrows font that was there before is left alone.
    bool arrowsWere = false;
    for (const std::string& f : c.installed) arrowsWere = arrowsWere || f == "WINGDNG3.TTF";
    std::string alias = fx::ReadFile(inst.home() + "/config/fontconfig/conf.d/60-pendrik-arrows.conf");
    EXPECT_EQ(!arrowsWere, alias.find("<family>Wingdings 3</family>") != std::string::npos &&
                               alias.find("<family>Pendrik Arrows</family>") != std::string::npos)
        << alias;
    EXPECT_EQ(fx::ReadFile(inst / "bin/fc-cache.log"), c.fcCacheRun ? inst.fonts() + "\n" : "");
    EXPECT_EQ(r.err.find(u8"《Veltari圣经》工具组件安装完成!") != std::string::npos, c.notice)
        << r.err;
  }
}

}  // namespace
