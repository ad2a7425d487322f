#!/usr/bin/env python3
"""Writes the inputs that once hurt the readers, one folder per fuzz target,
into the folder given. They are made here rather than kept in the tree:
some are large (a run of 80,000 marks), some inflate to tens of megabytes."""
import io
import os
import sys
import zipfile

# --full: the sizes the faults were first seen at, for the benchmark (too
# large for a run under the sanitizers).
full = "--full" in sys.argv[1:]
out = [a for a in sys.argv[1:] if a != "--full"][0]

WORD_NS = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"


def write(target, name, data):
    folder = os.path.join(out, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("utf-8"))


def zipped(entries):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        for name, body in entries:
            z.writestr(name, body)
    return buf.getvalue()


def docx(body, doctype=b""):
    xml = (b'<?xml version="1.0"?>' + doctype + b'<w:document xmlns:w="' + WORD_NS.encode() +
           b'"><w:body><w:p><w:r><w:t>' + body + b"</w:t></w:r></w:p></w:body></w:document>")
    return zipped([("word/document.xml", xml)])


# A sentence splitter that looked past every mark for each mark.
write("plain_text", "marks.txt", "Start " + "- " * 80000 + "end.")
# Text that is not UTF-8 where it enters the document.
write("plain_text", "surrogate.txt", b"A lone \xed\xa0\x80 surrogate here.")
write("html", "overlong.html", b'<html><head><meta charset="utf-8"><title>T\xe0\x80\xaf</title>'
      b"</head><body><p>Over \xe0\x80\xaf long and \xf4\x90\x80\x80 high.</p></body></html>")
write("rtf", "past_unicode.rtf", "{\\rtf1\\ansi Big \\u1114112? sign \\u-70000? too.\\par}")
write("package", "stray_byte.docx", docx(b"Stray \xab byte."))
# A search for ';' from every '&'.
write("package", "ampersands.docx", docx(b"&" * 1600000))
# One entity of 200 bytes referenced 7.5 million times.
value = (b"word " * 40)[:200]
write("package", "entity_bomb.docx",
      docx(b"&e;" * 7500000, b'<!DOCTYPE d [<!ENTITY e "' + value + b'">]>'))
# Fields left open by the thousand, each looked through at every run.
write("package", "open_fields.docx", docx(
    b"</w:t></w:r>" + b'<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:t>a</w:t></w:r>' *
    100000 + b"<w:r><w:t>"))
# One slide of about a megabyte listed fifty times.
slide_text = "<a:p><a:r><a:t>" + "many words here " * 64 + "</a:t></a:r></a:p>"
slide = ('<p:sld xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
         'xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"><p:cSld><p:spTree>'
         "<p:sp><p:txBody>" + slide_text * (4800 if full else 1000) +
         "</p:txBody></p:sp></p:spTree></p:cSld></p:sld>")
ids = "".join(f'<p:sldId id="{256 + i}" r:id="rId{i}"/>' for i in range(50))
rels = "".join(f'<Relationship Id="rId{i}" Target="slides/slide1.xml"/>' for i in range(50))
write("package", "repeated_slide.pptx", zipped([
    ("ppt/presentation.xml",
     '<p:presentation xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main" '
     'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
     "<p:sldIdLst>" + ids + "</p:sldIdLst></p:presentation>"),
    ("ppt/_rels/presentation.xml.rels",
     '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">' +
     rels + "</Relationships>"),
    ("ppt/slides/slide1.xml", slide),
]))
# An attachment named in Latin-1.
write("mail", "latin1_name.eml",
      b"Subject: Notes\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n"
      b"Content-Type: text/plain\r\n\r\nThe notes are attached.\r\n--b\r\n"
      b'Content-Type: text/plain\r\nContent-Disposition: attachment; filename="notes-\xff.txt"'
      b"\r\n\r\nBring a coat.\r\n--b--\r\n")
if full:
    # A large plain text, one word a line.
    write("plain_text", "large.txt", "word\n" * (4 << 20))
