#!/usr/bin/env python3
"""Writes the seed corpora (corpus/<harness>/) and the reproducers
(repro/<harness>/) of the fuzz harnesses. Run it after changing an input
format; the files it writes are kept in the repository. Texts are GBK."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
SEP = b"\n##--##\n"


def gbk(text):
    return text.encode("gbk")


def join(*parts):
    return SEP.join(p if isinstance(p, bytes) else gbk(p) for p in parts)


def write(kind, harness, name, data):
    folder = os.path.join(HERE, kind, harness)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def offset(value):
    return struct.pack("<I", value)


def chapter_entry(code, at):
    value = code - 1000
    return bytes([value & 0xFF, value >> 8]) + b":=" + offset(at)


def text_entry(key, at):
    return key + b"=" + offset(at)


SHORT_NAMES = ["创", "出", "利", "民", "申", "书", "士", "得", "撒上", "撒下", "王上", "王下", "代上", "代下",
               "拉", "尼", "斯", "伯", "诗", "箴", "传", "歌", "赛", "耶", "哀", "结", "但", "何",
               "珥", "摩", "俄", "拿", "弥", "鸿", "哈", "番", "该", "亚", "玛", "太", "可", "路",
               "约", "徒", "罗", "林前", "林后", "加", "弗", "腓", "西", "帖前", "帖后", "提前", "提后", "多",
               "门", "来", "雅", "彼前", "彼后", "约壹", "约贰", "约叁", "犹", "启"]


def settings(extra=""):
    names = ",".join(n + ("。" if len(n) == 2 else "") for n in SHORT_NAMES)
    messages = ",".join({73: "<p class=>", 74: "</p>", 75: "[", 76: "]", 83: "."}.get(k, "M%d" % k)
                        for k in range(90))
    return gbk("[config]\r\n" + extra + "READMODEL=0\r\nISNOPAD=0\r\nLNKOR=0\r\nCLASSIC=0\r\nUSEGBK=0\r\n"
               "BOOKPAGE=" + "!" * 68 + "\r\nTXTSYSPTH=sys\\\r\nSYSKEY=veltaribook,jjj,yjgs\r\n"
               "CSSBGCOLOR=0#000000,1#111111,2#222222,3#333333,4#444444,5#FFFFF0,6#666666\r\n"
               "TABLETDWIDTH=10,20,30\r\nWRITER=demo\r\n"
               "CNAME=" + names + "\r\nCMPSTR=\"" + messages + "\"\r\n"
               "[INX]\r\nWRITOR=%writor%,:=\r\n[PPTMODE]\r\nPPTFAMILY=宋体\r\n")


def index_fuzz():
    text = b"01001:=\r\nverse one=\r\n01002:=\r\nverse two_\r\n\r\n01003:=\r\nlast line=\r\n"
    table = chapter_entry(1001, 9) + chapter_entry(1002, 30) + chapter_entry(1003, 53) + text_entry(b"", 65)
    write("corpus", "index_fuzz", "chapters", join(table, text, "01001\n01002\n01003\n01004\n01001:2", b"\x00"))
    record = b"01001:=\r\n\x1a3\x1bx\r\n\x1a5\x1by\r\n"
    notes = b"head\r\n" + record + b"01002:=\r\n"
    table = chapter_entry(1001, 6) + chapter_entry(1002, 6 + len(record)) + text_entry(b"", 15 + len(record))
    write("corpus", "index_fuzz", "subrecords", join(table, notes, "01001:3\n01001:4\n01001:7\n01001", b"\x01"))
    table = text_entry(b"abc", 10) + text_entry(b"BB00012:", 20) + text_entry(b"001", 30) + text_entry(b"", 40)
    text = b"0123456789abc=\r\nxyz\r\nBB00012:=\r\n001=\r\nabcdefghij"
    write("corpus", "index_fuzz", "keys", join(table, text, "abc\nbc\nBB00012\n001\nmissing", b"\x06"))
    write("corpus", "index_fuzz", "study", join(b"", gbk("001=\r\n甲 &#12; @乙#\r\n002=\r\n（创1:1）\r\n"),
                                                "001\n002", b"\x04"))
    # A chapter text changed after its index was built (the fifth part; the
    # first two bytes of a line name its chapter), read through the index
    # kept, cut short, emptied or replaced by the first part.
    verses = b"a verse of words|" + gbk("第二节经文") + b"|the third verse of this chapter|last_"
    before = b"\n".join([b"\x00\x00" + verses, b"\x12\x30" + verses, b"\x12\x31" + verses, b"\x12\x32" + verses,
                         b"\x41\x15" + verses])
    keys = "19050\n19051\n19051:2\n66022\n02001\n01001:3"
    for name, after, flags in [
            ("kept_grown", before.replace(b"\x12\x31a verse", b"\x12\x31a xyz verse"), b"\x00"),
            ("kept_shrunk_notes", before.replace(b"\x12\x31a verse of", b"\x12\x31a"), b"\x01"),
            ("kept_chapter_added", before.replace(b"\n\x12\x32", b"\n\x12\x40new|two\n\x12\x32"), b"\x00"),
            ("kept_chapter_appended", before + b"\n\x00\x01appended|verse", b"\x00"),
            ("kept_verse_added", before.replace(b"\x12\x31" + verses, b"\x12\x31" + verses + b"|more"), b"\x00"),
            ("kept_cut", before, b"\x08\x80"),
            ("kept_empty", before, b"\x10"),
            ("kept_garbage", before, b"\x18")]:
        write("corpus", "index_fuzz", name,
              join(b"\x31\x48:=\x10\x00\x00\x00\x32\x48:=\x20\x00\x00\x00=\x99\x01\x00\x00", before, keys, flags, after))
    # An entry whose offset is 2^31 or more.
    table = chapter_entry(1001, 0x80000000) + chapter_entry(1002, 0x80000010) + text_entry(b"", 0xFFFFFFF0)
    write("repro", "index_fuzz", "offset_past_2g", join(table, b"01001:=\r\nx\r\n", "01001\n01001:3\n01002", b"\x00"))
    table = chapter_entry(1001, 0x7FFFFFFF) + chapter_entry(1002, 0xFFFFFFFF) + text_entry(b"", 4)
    write("repro", "index_fuzz", "offset_near_4g", join(table, b"01001:=\r\nx\r\n", "01001:9\n01002\n01002:1", b"\x01"))


def settings_fuzz():
    base = settings()
    write("corpus", "settings_fuzz", "plain", join(base, "config", "READMODEL", "2", "READMODEL=1", b"\x00"))
    write("corpus", "settings_fuzz", "colour", join(base, "config", "SCROLLSPEED", "5", "CSSBGCOLOR=5#123456", b"\x00"))
    write("corpus", "settings_fuzz", "new_section", join(base, "NEW", "KEY", "two words", "TABLETDWIDTH=1,2,3", b"\x00"))
    write("corpus", "settings_fuzz", "gbk_value", join(base, "PPTMODE", "PPTFAMILY", "黑体", "CNAME=", b"\x00"))
    write("corpus", "settings_fuzz", "quoted", join("[a]\r\n k = \"v w\" \r\n;c=1\r\n[b]\nx=1\n", "a", "k", "",
                                                    "CSSBGCOLOR=", b"\x00"))
    # The file cannot be read: writing one key must not replace it.
    write("repro", "settings_fuzz", "unreadable_file", join(base, "config", "READMODEL", "1", "READMODEL=2", b"\x01"))
    # A full disk: the colour write fails and must be no success.
    write("repro", "settings_fuzz", "colour_on_full_disk", join(base, "config", "READMODEL", "1",
                                                                "CSSBGCOLOR=1#222222", b"\x02"))
    # A file ending in a bare CR.
    write("repro", "settings_fuzz", "bare_cr_at_end", join("[config]\r\nREADMODEL=0\r\nWRITER=demo\r", "config",
                                                           "NEWKEY", "1", "READMODEL=2", b"\x00"))
    # A stray GBK lead byte before a line break.
    write("repro", "settings_fuzz", "stray_lead_byte", join(b"[config]\r\nEQUATEFILE=usr\\a\xb0\r\nWRITER=demo\r\n",
                                                            "config", "EQUATEFILE", "usr\\b", "EQUATEFILE=usr\\c",
                                                            b"\x00"))
    # A temporary copy a killed write left behind.
    write("repro", "settings_fuzz", "stale_copy", join(base, "config", "READMODEL", "1", "READMODEL=2", b"\x04"))


def notes_fuzz():
    write("corpus", "notes_fuzz", "save_two", join(b"", b"", "01001:3\n19023:1\n46013", "xSave:=WRITOR;01001:3",
                                                   "y<B><B>b</B></B>Save:=WRITOR;01001:5", b"", b"\x00"))
    write("corpus", "notes_fuzz", "links", join(b"", b"", "01001:2",
                                                "<A href=\"res://x/01001\">创1</A> 看 <A href=\"res://x/43003\">约3</A>"
                                                "Save:=WRITOR;01001:2", "Save:=WRITOR;01001:2", b"", b"\x00"))
    write("corpus", "notes_fuzz", "text_record", join(b"", b"", "01001", "zSave:=biblefix;a",
                                                      "<B>w</B><U>u</U>Save:=biblefix;b",
                                                      b"a=\r\nx\r\nb=\r\ny\r\n", b"\x00"))
    nte = b"01001:=\r\n\x1a3\x1bold\r\n01002:=\r\n"
    write("corpus", "notes_fuzz", "stale_index", join(nte, chapter_entry(1001, 0) + text_entry(b"", 3), "01001:3",
                                                      "newSave:=WRITOR;01001:3", b"", b"", b"\x00"))
    # A link planted at the notes' temporary name.
    write("repro", "notes_fuzz", "link_at_temporary", join(b"", b"", "01001:3", "xSave:=WRITOR;01001:3", b"", b"",
                                                           b"\x01"))


def midi_file(tracks, fmt=None, division=96):
    fmt = (0 if len(tracks) == 1 else 1) if fmt is None else fmt
    out = b"MThd" + struct.pack(">IHHH", 6, fmt, len(tracks), division)
    for t in tracks:
        out += b"MTrk" + struct.pack(">I", len(t)) + t
    return out


def midi_fuzz():
    tempo = b"\x00\xff\x51\x03\x07\xa1\x20"
    end = b"\x00\xff\x2f\x00"
    notes = b"\x00\x90\x3c\x40\x60\x80\x3c\x40\x00\x90\x40\x40\x60\x40\x00" + end
    write("corpus", "midi_fuzz", "format0", midi_file([tempo + b"\x00\xc0\x13" + notes]))
    write("corpus", "midi_fuzz", "format1", midi_file([tempo + end, b"\x00\xf0\x03\x7e\x09\x01\xf7" + notes,
                                                       b"\x10\xff\x01\x04text\x00\xb0\x07\x64" + notes]))
    long = b"".join(b"\x08\x90" + bytes([0x30 + i % 24]) + b"\x50\x08\x80" + bytes([0x30 + i % 24]) + b"\x00"
                    for i in range(200))
    write("corpus", "midi_fuzz", "long_tune", midi_file([tempo + long + end], division=480))
    write("corpus", "midi_fuzz", "truncated", midi_file([tempo + b"\x00\x90\x3c"]))


def chapter_page_fuzz():
    text = gbk("01001:=\r\n$1 起初神创造天地。（约1:1-3；来11:3）\r\n$2 地是空虚混沌[太5:3]。'5强调'6\r\n"
               "$3 神说`1要有光~1'e大'f'z\r\n01002:=\r\n$1 天地万物都造齐了。'3表'a20'7甲'1'4\r\n"
               "01003:=\r\n$1 （罗5:12）@粗#\r\n")
    write("corpus", "chapter_page_fuzz", "chapter", join(settings(), text, "01001", b"", b"\x00"))
    write("corpus", "chapter_page_fuzz", "excerpt", join(settings(), text, "01002", b"", b"\x01"))
    parallel = b"01001:=\r\n$1 In the beginning\r\n$2 And the earth\r\n"
    write("corpus", "chapter_page_fuzz", "parallel", join(settings("READMODEL=2\r\nEQUATEFILE=usr\\a\r\n"), text,
                                                          "01001", parallel, b"\x00"))
    write("corpus", "chapter_page_fuzz", "outline", join(settings("READMODEL=1\r\n"), text, "01003", b"", b"\x02"))


def registry_fuzz():
    reg = (b"PENDRIK REGISTRY 1\n\n[HKEY_CLASSES_ROOT\\zendorix.zvq]\n@=\"zendorix\"\n"
           b"\n[HKEY_CLASSES_ROOT\\zendorix.zvq\\CLSID]\n@=\"{01234567-89AB-CDEF-0123-456789ABCDEF}\"\n"
           b"\n[HKEY_CURRENT_USER\\Software\\zendorix]\n\"Path\"=\"/opt/x\"\n\"Quote\"=\"a\\\"b\"\n")
    write("corpus", "registry_fuzz", "classes", join(reg, "Software\\zendorix", "Path", "/tmp/y"))
    write("corpus", "registry_fuzz", "empty_file", join(b"", "CLSID\\{x}\\InprocServer32", "", "lib.so"))
    write("corpus", "registry_fuzz", "broken", join(b"NOT A REGISTRY\n[x\n", "a", "b", "c"))


def layout_fuzz():
    node = ("<CommandBars><Perspective>name=bar;caption=a\\|b;state=2106096;dir=1|</Perspective></CommandBars>"
            "<Shortcuts/><Options/><DockingPane><Perspective>name=left;caption=x;state=1;dir=4|"
            "dock_size(4,0,0)=202|</Perspective><Group name=\"left\" autohide=\"0\" selected=\"201\"/>"
            "<Group name=\"right\" autohide=\"1\" selected=\"205\"/></DockingPane>")
    xml = ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings><TaskPanel/><NormalLayout>" + node +
           "</NormalLayout><FullScreenLayout>" + node + "</FullScreenLayout></Settings>\n")
    write("corpus", "layout_fuzz", "both_layouts", xml.encode("utf-8"))
    write("corpus", "layout_fuzz", "normal_only", ("<Settings><NormalLayout>" + node +
                                                   "</NormalLayout></Settings>").encode("utf-8"))
    write("corpus", "layout_fuzz", "not_ours", b"<html><body>x</body></html>")


def import_fuzz():
    verses = b"x\t1\t1\t1\tGen 1:1 In the beginning\r\nx\t1\t1\t2\tGen 1:2 And the earth\r\nx\t1\t2\t1\tb\r\n"
    ini = b"[config]\r\nREADMODEL=2\r\nEQUATEFILE=\r\nWRITER=demo\r\n"
    write("corpus", "import_fuzz", "first_text", join(verses, ini, "KJV.Bible.txt", b"\x00"))
    write("corpus", "import_fuzz", "listed", join(verses, b"[config]\r\nEQUATEFILE=usr\\a,usr\\kjv.txt\r\n",
                                                  "kjv.txt", b"\x00"))
    write("corpus", "import_fuzz", "no_list", join(b"\"quoted\"\t46\t15\t58\t1 Cor 15:58 b\n\t\t\t\t\n",
                                                   settings(), "cor.txt", b"\x00"))
    write("corpus", "import_fuzz", "gbk_verses", join(gbk("x\t1\t1\t1\t起初神创造天地\n"), b"", "cuv.txt", b"\x00"))
    # The settings file cannot be read: it must not become one line.
    write("repro", "import_fuzz", "unreadable_settings", join(verses, ini, "kjv.txt", b"\x01"))
    # A stray GBK lead byte before a line break.
    write("repro", "import_fuzz", "stray_lead_byte", join(verses, b"[config]\r\nEQUATEFILE=usr\\a\xb0\n"
                                                                  b"WRITER=demo\n", "kjv.txt", b"\x00"))
    # A settings file ending in a bare CR.
    write("repro", "import_fuzz", "bare_cr_at_end", join(verses, b"[config]\rREADMODEL=2\rWRITER=demo\r",
                                                         "kjv.txt", b"\x00"))
    # A link planted at the text's temporary name.
    write("repro", "import_fuzz", "link_at_temporary", join(verses, ini, "kjv.txt", b"\x02"))
    # A name with a blank: values read back without blanks, so the text is
    # written and listed without it.
    write("repro", "import_fuzz", "name_with_blank", join(verses, ini, "My Bible.txt", b"\x00"))
    # The list's name inside another setting's value.
    write("repro", "import_fuzz", "key_inside_a_value", join(verses, b"[config]\r\nNOTE=see EQUATEFILE=x\r\n"
                                                                     b"EQUATEFILE=usr\\a\r\n", "kjv.txt", b"\x00"))
    # A temporary copy of the settings a killed write left behind.
    write("repro", "import_fuzz", "stale_copy", join(verses, ini, "kjv.txt", b"\x04"))
    # A name that is not UTF-8: refused, never turned into "?".
    write("repro", "import_fuzz", "name_not_utf8", join(verses, ini, b"a\xe9.txt", b"\x00"))
    # A quote right after a lead byte closes a quoted list; a name with quotes.
    write("repro", "import_fuzz", "quote_after_lead_byte",
          join(verses, b"[config]\r\nEQUATEFILE=\"usr\\a\xc8\"\r\nX=1\r\nY=\"z\"\r\n", b"a\"b\".txt", b"\x00"))


def index_builder_fuzz():
    write("corpus", "index_builder_fuzz", "chapters",
          join(b"01001:=\r\nverse\r\n:=nothing\r\nBB00012:=\r\nmore\n", ":=", b"\x00"))
    write("corpus", "index_builder_fuzz", "numbered", join(b"a\r\nb\r\n\r\nc", "", b"\x01"))
    write("corpus", "index_builder_fuzz", "tags", join(b"<h1><key:abc>Title</h1>\r\ntext\r\n<p><key:01002>x\r\n",
                                                       "<key:", b"\x01"))
    write("corpus", "index_builder_fuzz", "headings", join(b"<h2>one</h2>\r\nx\r\n<h2><key:k2>two</h2>\r\n", "<h2>",
                                                           b"\x00"))
    write("corpus", "index_builder_fuzz", "bible", join(b"01001:=\r\n$1 a\r\n66022:=\r\n$21 b\r\n", "", b"\x02"))
    # The text is missing and its index is a link: its target's mode must stay.
    write("repro", "index_builder_fuzz", "link_as_missing_index", join(b"", ":=", b"\x04"))


def errata_fuzz():
    fix = b"a\r\nb\r\n\r\nold old\r\ne"
    outline = b"a\r\nb\r\n"
    write("corpus", "errata_fuzz", "first_occurrence", join(b"[biblefix]\r\n4,old,new\r\n", fix, outline, b"\x00"))
    write("corpus", "errata_fuzz", "two_sections", join(b"[biblefix]\r\n1,a,z\r\n2,b,c\r\n2,c,d,e\r\n2,,>\r\n"
                                                        b"[outline]\r\n2,b,y\r\n", fix, outline, b"\x00"))
    write("corpus", "errata_fuzz", "lf_only", join(b"[biblefix]\n1,a,z\nnote\n1,a\n", fix, outline, b"\x00"))
    write("corpus", "errata_fuzz", "out_of_order", join(b"[biblefix]\r\n4,old,new\r\n1,a,z\r\n[outline]\r\n1,a,z\r\n",
                                                        fix, outline, b"\x00"))
    write("corpus", "errata_fuzz", "refused_name", join(b"[..\\biblefix]\r\n1,a,z\r\n[outline]\r\n1,a,z\r\n",
                                                        fix, outline, b"\x00"))
    # A line number past the text's end.
    write("repro", "errata_fuzz", "line_past_end", join(b"[biblefix]\r\n9,a,z\r\n[outline]\r\n1,a,z\r\n", fix,
                                                        outline, b"\x00"))
    # Links planted at the temporary names of a corrected text and of the corpus.
    write("repro", "errata_fuzz", "link_at_corrected_copy", join(b"[outline]\r\n1,a,z\r\n", fix, outline, b"\x01"))
    bible = gbk("01001:=\r\n$1 起初神创造天地。\r\n$2 地是空虚混沌。\r\n01002:=\r\n$1 天地万物都造齐了。\r\n")
    write("repro", "errata_fuzz", "link_at_corpus_copy", join(b"[veltaribook]\r\n2,$1,$1 \r\n", fix, outline, b"\x04",
                                                              bible))
    write("corpus", "errata_fuzz", "bible_text", join(b"[Veltaribook]\r\n3,$2,$2 \r\n[outline]\r\n1,a,z\r\n", fix,
                                                      outline, b"\x00", bible))


def res_fuzz():
    for name, path in [("css", "bible.css"), ("picture", "/pic/a.gif"), ("escaped", "pic%2Fa.gif"),
                       ("missing", "nothing.htm"), ("gbk", "%E5%9B%BE/%E7%94%BB.gif")]:
        write("corpus", "res_fuzz", name, path.encode())
    # ".." joined by backslashes, and links that lead out of cfg.
    write("repro", "res_fuzz", "dotdot_backslashes", b"..%5C..%5Csecret.txt")
    write("repro", "res_fuzz", "dotdot_after_folder", b"pic%5C..%5C..%5C..%5Cetc%5Chostname")
    write("repro", "res_fuzz", "dotdot_slashes", b"/../secret.txt")
    write("repro", "res_fuzz", "link_out", b"out/secret.txt")
    write("repro", "res_fuzz", "link_to_file", b"pic/link.txt")


def utf16(text):
    return text.encode("utf-16-le")


def settings_value_fuzz():
    ini = "[config]\r\nREADMODEL=0\r\nSEARCH=old\r\nEXCLUSIVE=\r\nMAXSEARCH=500\r\nWRITER=demo\r\nSCROLLSPEED=60\r\n"
    write("corpus", "settings_value_fuzz", "words", join(ini, utf16("神 爱"), utf16("世人"), "SCROLLSPEED=70"))
    write("corpus", "settings_value_fuzz", "rare_characters", join(ini, utf16("\U0002B21F\u4341"), b"", "WRITER=me"))
    # A line feed right after a byte at or above 0x80 in a value.
    write("repro", "settings_value_fuzz", "line_feed_after_lead_byte",
          join(ini, utf16("\u20ac\nWRITER=evil"), utf16("\u20ac\r\nX=1"), b"SEARCH=\x80\nWRITER=evil"))
    # A getcfg key that holds a line break, found across two lines.
    write("repro", "settings_value_fuzz", "key_across_two_lines",
          join(gbk(ini) + b"SEAC\r\nRH\x80RW=x\r\n", b"", b"", b"SEAC\nRH\x80RW=ITER=evil"))
    # Words that begin with a double quote: saved, they would open a quoted
    # value that the next write runs on into the next line.
    write("repro", "settings_value_fuzz", "open_quote",
          join(ini, utf16("\"S"), utf16("\"S"), b"SEARCH=\"S&#2659;\r=evil"))


def reference_linker_fuzz():
    write("corpus", "reference_linker_fuzz", "tokens", join(bytes(range(0, 80)), "01001", b"\x00"))
    write("corpus", "reference_linker_fuzz", "parenthesised", join(bytes([49, 0, 13, 35, 14, 37, 15, 50]), "19023",
                                                                    b"\x01"))
    write("corpus", "reference_linker_fuzz", "bracketed", join(bytes([53, 1, 15, 35, 16, 54]), "01001", b"\x00"))


def user_text_fuzz():
    text = b"01001:=\r\n$1<img src=x onerror=alert(1)>\r\n$2 a &amp; b\r\n$3\xd6<b>c</b>\r\n"
    write("corpus", "user_text_fuzz", "markup", join(text, "a", b"\x00"))
    write("corpus", "user_text_fuzz", "caption", join(b"01001:=\r\n$1 one\r\n$2 two\r\n", "a <i>=x", b"\x00"))
    write("corpus", "user_text_fuzz", "excerpt", join(text + b"$4 more\r\n", "kjv", b"\x01"))


def notes_save_fuzz():
    write("corpus", "notes_save_fuzz", "rare_characters",
          join(utf16("\U0002B21F\U0001F600\u4341\u20ac note"), utf16("plain"), b"\x02", b"\x04", b"\x00"))
    # A note that would start a key line of another chapter and mark another verse.
    write("repro", "notes_save_fuzz", "forged_key_line",
          join(utf16("a\rb\r\n01003:=FAKE\x1a7\x1bx"), utf16("seven"), b"\x08", b"\x06", b"\x00"))


def search_fuzz():
    text = gbk("01001=#1起初神创造天地。#2地是空虚混沌，渊面黑暗；神的灵运行在水面上。\n"
               "19119=#1行为完全、遵行耶和华律法的，这人便为有福。#176我如亡羊走迷了路\n"
               "40001=#1亚伯拉罕的后裔，大卫的子孙，耶稣基督的家谱\n66001=#1神的仆人\n")
    write("corpus", "search_fuzz", "one_word", join(text, utf16("神"), b"", "0", b"\x01"))
    write("corpus", "search_fuzz", "two_words_and_exclusions", join(text, utf16("的 人"), utf16("子,灵"), "-1", b"\x01"))
    write("corpus", "search_fuzz", "links_only", join(text, utf16("耶和华"), b"", "-5", b"\x00"))
    # Lone first bytes, a "#" and a word's bytes as second bytes, a
    # character reference, and runs of two-byte characters across 64 bytes.
    odd = (b"01001=#1\xb6#2\xc9\xf1\xb5\xc4\xc8\xcb&#17217;\xb5#3" + gbk("神的人" * 30) + b"\xb5\n"
           b"01002#1" + gbk("神") + b"\xc4\xb5\xc4\r\n0\xb6=#1" + gbk("的人") + b"\n")
    write("corpus", "search_fuzz", "odd_bytes", join(odd, utf16("的 人"), utf16("神,"), "0", b"\x01"))


if __name__ == "__main__":
    for make in (index_fuzz, settings_fuzz, notes_fuzz, midi_fuzz, chapter_page_fuzz, registry_fuzz, layout_fuzz,
                 import_fuzz, index_builder_fuzz, errata_fuzz, res_fuzz, settings_value_fuzz, reference_linker_fuzz,
                 user_text_fuzz, notes_save_fuzz, search_fuzz):
        make()
