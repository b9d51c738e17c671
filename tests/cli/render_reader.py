# An independent reader of what render writes, for the render tests (run by /usr/bin/python3):
#   png FILE...     each PNG decoded: "W H" and one line of RGB hex per pixel row
#   dom FILE        each prompt's text in a page as the browser's DOM holds it: "N<TAB>json"
#   font PCF.gz     the font's 8x16 cells, read by Pillow: one line a code, 16 rows in hex
#                   (the leftmost pixel in the high bit), "-" for a code without a glyph
#   boxes SHOT      for each "x y w h" line on standard input, the box's colours in the
#                   screenshot, "rrggbb" parted by blanks
import gzip
import json
import sys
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


if __name__ == "__main__":
    {"png": lambda: png(sys.argv[2:]), "dom": lambda: dom(sys.argv[2]),
     "font": lambda: font(sys.argv[2]), "boxes": lambda: boxes(sys.argv[2])}[sys.argv[1]]()
