# An independent reader of what render writes, for the render tests (run by /usr/bin/python3):
#   png FILE...     each PNG decoded: "W H" and one line of RGB hex per pixel row
#   dom FILE        each prompt's text in a page as the browser's DOM holds it: "N<TAB>json"
#   font PCF.gz     the font's 8x16 cells, read by Pillow: one line a code, 16 rows in hex
#                   (the leftmost pixel in the high bit), "-" for a code without a glyph
#   boxes SHOT      for each "x y w h" line on standard input, the box's colours in the
#                   screenshot, "rrggbb" parted by blanks
#   browse PAGE ITEM...  the page in headless Chromium, driven over its DevTools pipe: for
#                   each item "N<TAB>json<TAB>id", the texts of the accessibility tree's
#                   nodes in the prompt (as a screen reader is given them) and the id of
#                   the section where the browser's find lands for the prompt's whole text
import gzip
import json
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time
from html.parser import HTMLParser

from PIL import Image, PcfFontFile


def png(paths):
    for path in paths:
        image = Image.open(path).convert("RGB")
        w, h = image.size
        print(w, h)
        data = image.tobytes()
        for y in range(h):
            print(data[y * w * 3:(y + 1) * w * 3].hex())


class Prompts(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.item = None
        self.depth = 0  # open elements inside a prompt's paragraph
        self.text = {}

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "section" and attrs.get("id", "").startswith("item-"):
            self.item = int(attrs["id"][5:])
        if self.depth:
            self.depth += 1
        elif tag == "p" and attrs.get("class") == "prompt":
            self.depth = 1
            self.text[self.item] = ""

    def handle_endtag(self, tag):
        if self.depth:
            self.depth -= 1

    def handle_data(self, data):
        if self.depth:
            self.text[self.item] += data


def dom(path):
    parser = Prompts()
    with open(path, encoding="utf-8") as f:
        parser.feed(f.read())
    for item, text in sorted(parser.text.items()):
        print(f"{item}\t{json.dumps(text)}")


def font(path):
    glyphs = PcfFontFile.PcfFontFile(gzip.open(path), "iso8859-1").glyph
    ascent = max(-g[1][1] for g in glyphs if g)
    for g in glyphs:
        if g is None:
            print("-")
            continue
        cell = Image.new("1", (8, 16), 0)
        cell.paste(g[3], (g[1][0], g[1][1] + ascent))
        rows = []
        for y in range(16):
            rows.append(sum(0x80 >> x for x in range(8) if cell.getpixel((x, y))))
        print(bytes(rows).hex())


def boxes(path):
    image = Image.open(path).convert("RGB")
    for line in sys.stdin:
        x, y, w, h = map(int, line.split())
        colours = sorted(set(image.crop((x, y, x + w, y + h)).getdata()))
        print(" ".join("%02x%02x%02x" % c for c in colours))


class DevTools:
    """Chromium headless with a fresh profile, its DevTools protocol on fds 3 and 4."""

    def __init__(self):
        self.profile = tempfile.mkdtemp()
        to_chromium, self.out = os.pipe()
        self.inp, from_chromium = os.pipe()
        args = ["/usr/bin/chromium", "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--user-data-dir=" + self.profile, "--remote-debugging-pipe"]
        if os.geteuid() == 0:
            args.append("--no-sandbox")

        def fds():
            os.dup2(to_chromium, 3)
            os.dup2(from_chromium, 4)
        self.process = subprocess.Popen(args, preexec_fn=fds, pass_fds=(3, 4), stderr=subprocess.DEVNULL)
        os.close(to_chromium)
        os.close(from_chromium)
        self.buffer = b""
        self.last = 0
        self.session = None
        self.deadline = time.monotonic() + 60

    def message(self):
        while b"\0" not in self.buffer:
            left = self.deadline - time.monotonic()
            if left <= 0 or not select.select([self.inp], [], [], left)[0]:
                sys.exit("chromium: no answer in time")
            data = os.read(self.inp, 1 << 20)
            if not data:
                sys.exit("chromium: gone")
            self.buffer += data
        m, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(m)

    def send(self, method, **params):
        self.last += 1
        m = {"id": self.last, "method": method, "params": params}
        if self.session:
            m["sessionId"] = self.session
        os.write(self.out, json.dumps(m).encode() + b"\0")
        return self.last

    def call(self, method, **params):
        i = self.send(method, **params)
        while True:
            m = self.message()
            if m.get("id") == i:
                if "error" in m:
                    sys.exit(f"chromium: {method}: {m['error']}")
                return m["result"]

    def wait(self, event):
        while self.message().get("method") != event:
            pass


FIND = """(() => {
  getSelection().removeAllRanges();
  if (!window.find(%s, true, false, false)) return "";
  const at = getSelection().anchorNode;
  const section = (at.nodeType === 1 ? at : at.parentElement).closest("section");
  return section ? section.id : "?";
})()"""


def browse(page, items):
    chromium = DevTools()
    target = chromium.call("Target.createTarget", url="about:blank")["targetId"]
    chromium.session = chromium.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
    chromium.call("Page.enable")
    chromium.call("Page.navigate", url="file://" + page)
    chromium.wait("Page.loadEventFired")
    nodes = chromium.call("Accessibility.getFullAXTree")["nodes"]
    by_id = {n["nodeId"]: n for n in nodes}

    def value(n, key):
        return n.get(key, {}).get("value", "")

    # The prompt is the third paragraph of its section, after the heading and the help.
    sections = {}
    for n in nodes:
        if value(n, "role") == "heading" and value(n, "name").split(" ")[0].isdigit():
            parent = by_id[n["parentId"]]
            kids = [by_id[k] for k in parent.get("childIds", []) if k in by_id]
            sections[int(value(n, "name").split(" ")[0])] = kids[-1]

    def texts(n):
        if value(n, "role") == "StaticText":
            return [value(n, "name")]
        return [t for k in n.get("childIds", []) if k in by_id for t in texts(by_id[k])]

    for item in items:
        read = texts(sections[item]) if item in sections else []
        found = chromium.call("Runtime.evaluate", expression=FIND % json.dumps("".join(read)),
                              returnByValue=True)["result"]["value"]
        print(f"{item}\t{json.dumps(read, ensure_ascii=False)}\t{found}")
    chromium.process.kill()
    chromium.process.wait()
    shutil.rmtree(chromium.profile, ignore_errors=True)


if __name__ == "__main__":
    {"png": lambda: png(sys.argv[2:]), "dom": lambda: dom(sys.argv[2]),
     "font": lambda: font(sys.argv[2]), "boxes": lambda: boxes(sys.argv[2]),
     "browse": lambda: browse(sys.argv[2], [int(a) for a in sys.argv[3:]])}[sys.argv[1]]()
