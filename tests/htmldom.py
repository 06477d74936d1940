#!/usr/bin/env python3
"""The structure of an HTML calendar page, one line a part, for the tests.

Reads the page (argument 1) with the standard library's HTML parser and
prints, tab-separated, in document order:
  title TEXT              the document's title
  heading TEXT            the h1
  legend CLASS TEXT       an item of the legend
  page CAPTION            a table of a calendar page
  column TEXT             a th scope=col of its header row
  week TEXT               the th scope=row that leads a week row
  day COLUMN DATE CLASS   a cell with its label's datetime (COLUMN from 0)
  none COLUMN             an empty cell
  entry CLASS TEXT        a p of a cell: its class other than "e" and text
Line feeds in texts are written as \\n. Anything out of place (a cell
outside a row, a day with two labels or none, text outside the parts)
ends the script with status 1 and its cause.
"""
import sys
from html.parser import HTMLParser


class Page(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.out = []
        self.stack = []
        self.text = None  # the text being gathered, or None
        self.part = None  # what it belongs to
        self.column = 0
        self.cell = None  # [column, date, class, entries] of the open td
        self.legend = False  # the open list is the legend

    def fail(self, why):
        sys.exit(f"htmldom: {why} at line {self.getpos()[0]}")

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag not in ("meta", "br"):
            self.stack.append(tag)
        if tag == "ul":
            self.legend = a.get("class") == "legend"
        if tag in ("title", "h1", "caption") or (tag == "li" and self.legend):
            self.start_text((tag, a.get("class", "")))
        elif tag == "tr":
            self.column = 0
        elif tag == "th":
            self.start_text(("th", a.get("scope", "")))
        elif tag == "td":
            if "tr" not in self.stack:
                self.fail("a cell outside a row")
            self.cell = [self.column, None, a.get("class", ""), []]
            self.column += 1
        elif tag == "time":
            if self.cell is None or self.cell[1] is not None:
                self.fail("a label outside a cell or a second label")
            self.cell[1] = a.get("datetime")
            self.start_text(("time", ""))
        elif tag == "p":
            if self.cell is None:
                self.fail("an entry outside a cell")
            classes = a.get("class", "").split()
            if "e" not in classes:
                self.fail("an entry without class e")
            classes.remove("e")
            self.start_text(("p", " ".join(classes)))

    def start_text(self, part):
        if self.text is not None:
            self.fail(f"{part[0]} inside {self.part[0]}")
        self.text, self.part = "", part

    def handle_data(self, data):
        if self.text is not None:
            self.text += data
        elif data.strip() and "style" not in self.stack:
            self.fail(f"text {data.strip()!r} outside the parts")

    def handle_endtag(self, tag):
        if not self.stack or self.stack[-1] != tag:
            self.fail(f"</{tag}> out of place")
        self.stack.pop()
        esc = lambda s: s.replace("\n", "\\n")
        if self.text is not None and self.part[0] == tag:
            text, (_, detail) = self.text, self.part
            self.text = None
            if tag == "title":
                self.out.append(f"title\t{esc(text)}")
            elif tag == "h1":
                self.out.append(f"heading\t{esc(text)}")
            elif tag == "li":
                self.out.append(f"legend\t{detail}\t{esc(text)}")
            elif tag == "caption":
                self.out.append(f"page\t{esc(text)}")
            elif tag == "th":
                kind = {"col": "column", "row": "week"}.get(detail)
                if kind is None:
                    self.fail("a th without its scope")
                self.out.append(f"{kind}\t{esc(text)}")
            elif tag == "p":
                self.cell[3].append(f"entry\t{detail}\t{esc(text)}")
        elif tag == "td":
            column, date, cls, entries = self.cell
            if date is None:
                if entries or cls != "none":
                    self.fail("a cell with entries but no label")
                self.out.append(f"none\t{column}")
            else:
                self.out.append(f"day\t{column}\t{date}\t{cls}")
                self.out.extend(entries)
            self.cell = None


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        text = f.read()
    page = Page()
    page.feed(text)
    page.close()
    if page.stack:
        sys.exit(f"htmldom: <{page.stack[-1]}> not closed")
    print("\n".join(page.out))


main()
