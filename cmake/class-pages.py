#!/usr/bin/env python3
"""class-pages.py: the release archive's pages, made from the repository's.

  class-pages.py copy PAGE OUT
      The archive's copy of a Markdown page: every block between a line <!-- repo-only --> and a
      line <!-- /repo-only --> is dropped, a line <!-- archive: text --> stands as its text, and
      other comment lines go.
  class-pages.py sheets CMARK LANG GUIDE PITFALLS WORKSHEET KEY
      From a guide (in LANG, pt or en) and the teachers' list of pitfalls, the students' worksheet
      and the teachers' key, as HTML pages beside the guide's copy in the archive.
  class-pages.py pdf WEASYPRINT PAGE PICTURES OUT
      A page as an A4 PDF, with its pictures from the folder PICTURES. The PDF names no file of the
      build: links to other pages are left out (WeasyPrint would make them absolute) and the
      pictures go in as data (WeasyPrint names each by a hash of its address).

The guide's structure, not its words, says what goes where. The blocks that open the section of
the experiments, before the first, hold for all of them: the worksheet shows them first. An
experiment is a heading
"### N. Title"; its steps are the blocks that follow it up to its first paragraph that opens with
an emphasised label (such as *You will see:*), and every block from there on is an outcome: for
the key only. A line *Tempo:* / *Time:* is the experiment's timing, for the key only. A teachers'
question on experiment N follows a line **N. Title.** as *P:*/*Q:* question, *R:*/*A:* model
answer; the worksheet takes the question, the key both.
"""
import base64
import html
import os
import re
import subprocess
import sys

REPO_ONLY, REPO_ONLY_END = "<!-- repo-only -->", "<!-- /repo-only -->"
ARCHIVE_TEXT = re.compile(r"^\s*<!-- archive: (.*) -->\s*$")
COMMENT_LINE = re.compile(r"^\s*<!--.*-->\s*$")
EXPERIMENT = re.compile(r"^### (\d+)\. (.+)$")
QUESTIONS_ON = re.compile(r"^\*\*(\d+)\. .*\*\*\s*$")
TIMING = re.compile(r"^\*(Tempo|Time):\*\s*")
LABEL = re.compile(r"^\*[^*\s]")  # an emphasised opening, not bold, not a bullet
QUESTION, ANSWER = re.compile(r"\*(?:P|Q):\*"), re.compile(r"\*(?:R|A):\*")
FENCE = re.compile(r"^\s*(```|~~~)")

WORDS = {
    "pt": {
        "lang": "pt-BR",
        "worksheet": "Ficha do aluno: Vorlam, Bexund e Mirdun",
        "worksheet_intro": "Para cada experimento: leia os passos, escreva o que você espera antes de "
                           "fazê-lo, faça-o, escreva o que viu no diálogo e no Vigia, e responda às "
                           "perguntas. Como iniciar os programas e o Vigia: "
                           "<a href=\"../COMECE-AQUI.html\">Comece aqui</a>.",
        "who": ["Nome", "Turma", "Data"],
        "before": "Antes de começar",
        "predict": "Antes de fazer: o que você espera que aconteça?",
        "seen_dialog": "O que você viu no diálogo",
        "seen_view": "O que você viu no Vigia",
        "questions": "Perguntas",
        "key": "Gabarito do professor: Vorlam, Bexund e Mirdun",
        "key_intro": "Não distribua esta página aos alunos: ela traz o que se espera ver em cada "
                     "experimento e as respostas-modelo. A ficha dos alunos é "
                     "<a href=\"ficha.html\">ficha.html</a>; o guia completo, "
                     "<a href=\"guia.html\">guia.html</a>.",
        "timings": "Tempos dos experimentos",
        "time": "Tempo",
        "steps": "Passos",
        "outcomes": "O que se espera",
        "answers": "Perguntas e respostas-modelo",
        "answer": "Resposta-modelo:",
        "experiment": "Experimento",
    },
    "en": {
        "lang": "en",
        "worksheet": "Worksheet: Vorlam, Bexund and Mirdun",
        "worksheet_intro": "For each experiment: read the steps, write what you expect before you do "
                           "it, do it, write what you saw in the dialog and in Vigia, and answer the "
                           "questions. How to start the programs and Vigia: "
                           "<a href=\"../COMECE-AQUI.html\">Start here</a>.",
        "who": ["Name", "Class", "Date"],
        "before": "Before you start",
        "predict": "Before you do it: what do you expect to happen?",
        "seen_dialog": "What you saw in the dialog",
        "seen_view": "What you saw in Vigia",
        "questions": "Questions",
        "key": "Teachers' key: Vorlam, Bexund and Mirdun",
        "key_intro": "Do not hand this page to students: it holds what each experiment is expected "
                     "to show and the model answers. The students' worksheet is "
                     "<a href=\"worksheet.html\">worksheet.html</a>; the whole guide, "
                     "<a href=\"guide.html\">guide.html</a>.",
        "timings": "How long each experiment takes",
        "time": "Time",
        "steps": "Steps",
        "outcomes": "What to expect",
        "answers": "Questions and model answers",
        "answer": "Model answer:",
        "experiment": "Experiment",
    },
}

STYLE = """body{font-family:sans-serif;max-width:60em;margin:2em auto;padding:0 1em;line-height:1.45}
table{border-collapse:collapse}td,th{border:1px solid #bbb;padding:.2em .5em}code,pre{background:#f3f3f3}
pre{padding:.5em;white-space:pre-wrap}img{max-width:100%}
h3{font-size:1em;margin:1.1em 0 .3em}
.blank{border:1px solid #555;padding:0 .6em;margin-bottom:.8em}
.blank div{height:1.75em;border-bottom:1px solid #bbb}.blank div:last-child{border-bottom:none}
table.who{width:100%}table.who td{border:none;border-bottom:1px solid #555;padding:1.2em .5em 0 0;width:33%}
.answer{border-left:3px solid #2a7;padding-left:.6em}.time{font-style:italic}
@media print{
  @page{size:A4;margin:16mm 15mm}
  body{max-width:none;margin:0;padding:0;font-size:10.5pt}
  h1{margin-top:0}
  section.experiment{break-before:page}
  table,tr,img,pre,.blank,h3,li{break-inside:avoid}
  h2,h3{break-after:avoid}
  a{color:inherit;text-decoration:none}
}"""


def archive_copy(lines):
    """The page's lines as the archive holds them."""
    out, dropping = [], False
    for line in lines:
        mark = line.strip()
        if mark == REPO_ONLY:
            dropping = True
        elif mark == REPO_ONLY_END:
            dropping = False
        elif dropping:
            continue
        elif ARCHIVE_TEXT.match(line):
            out.append(ARCHIVE_TEXT.match(line).group(1))
        elif not COMMENT_LINE.match(line):
            out.append(line)
    if dropping:
        sys.exit("a <!-- repo-only --> block is never closed")
    return out


def blocks(lines):
    """The Markdown blocks of some lines: runs of lines between blank ones, a fenced block whole."""
    found, current, fenced = [], [], False
    for line in lines:
        if FENCE.match(line):
            fenced = not fenced
        if not line.strip() and not fenced:
            if current:
                found.append("\n".join(current))
            current = []
        else:
            current.append(line)
    if current:
        found.append("\n".join(current))
    return found


def parse(lines):
    """The guide's experiments, in order, its questions by experiment number, and the blocks that
    open the experiments' section (what holds for all of them)."""
    experiments, questions, intro, section = [], {}, None, []
    current, body = None, []

    def close():
        if current is None:
            return
        steps, outcomes, timing = [], [], []
        for block in blocks(body):
            if TIMING.match(block):
                timing.append(TIMING.sub("", block))
            elif outcomes or LABEL.match(block):
                outcomes.append(block)
            else:
                steps.append(block)
        if not steps:
            sys.exit(f"experiment {current[0]} has no steps")
        experiments.append({"number": current[0], "title": current[1], "steps": steps,
                            "outcomes": outcomes, "timing": " ".join(timing)})

    asked, asked_text = None, []

    def close_questions():
        if asked is None:
            return
        text = " ".join(asked_text)
        pairs = []
        for part in QUESTION.split(text)[1:]:
            q_and_a = ANSWER.split(part)
            if len(q_and_a) != 2:
                sys.exit(f"a question on experiment {asked} has no model answer, or two")
            pairs.append((q_and_a[0].strip(), q_and_a[1].strip()))
        if not pairs:
            sys.exit(f"no question follows the questions' heading on experiment {asked}")
        questions[asked] = pairs

    for line in lines:
        heading = EXPERIMENT.match(line)
        if line.startswith("## "):
            section = []
        elif heading and intro is None:
            intro = blocks(section)
        elif intro is None:
            section.append(line)
        if heading or line.startswith("## ") or line.startswith("### "):
            close()
            current, body = (heading.group(1), heading.group(2)) if heading else None, []
        elif current is not None:
            body.append(line)
        on = QUESTIONS_ON.match(line)
        if on or line.startswith("## ") or line.startswith("#"):
            close_questions()
            asked, asked_text = (on.group(1) if on else None), []
        elif asked is not None and line.strip():
            asked_text.append(line.strip())
    close()
    close_questions()
    if not experiments:
        sys.exit("the guide holds no experiment")
    for number in questions:
        if number not in {e["number"] for e in experiments}:
            sys.exit(f"questions on experiment {number}, which the guide does not hold")
    return experiments, questions, intro


class Markdown:
    def __init__(self, converter):
        self.converter = converter

    def __call__(self, text, inline=False):
        out = subprocess.run([self.converter, "--extension", "table"], input=text.encode(),
                             capture_output=True, check=True).stdout.decode()
        # Links between the pages lead to their HTML forms, as in the archive's other pages.
        out = re.sub(r'href="([^":]*)\.md([#"])', r'href="\1.html\2', out)
        if inline:
            out = re.sub(r"^<p>(.*)</p>\s*$", r"\1", out, flags=re.S)
        return out


def unlinked(text):
    """Markdown links to other pages as their plain text: the students' archive holds no guide."""
    return re.sub(r"(?<!!)\[([^\]]*)\]\((?!https?:)[^)#]*\.md(#[^)]*)?\)", r"\1", text)


def page(lang, title, body):
    return (f'<!DOCTYPE html>\n<html lang="{lang}"><head><meta charset="utf-8"><title>{html.escape(title)}</title>\n'
            f"<style>{STYLE}</style></head><body>\n{body}</body></html>\n")


def joined(markdown_blocks):
    return "\n\n".join(markdown_blocks)


def title(md, experiment):
    # The number escaped, lest the title read as a list that starts at it.
    return md(experiment["number"] + "\\. " + experiment["title"], inline=True)


def blank(lines):
    return '<div class="blank">' + "<div></div>" * lines + "</div>\n"


def worksheet(words, md, experiments, questions, intro):
    out = [f"<h1>{html.escape(words['worksheet'])}</h1>\n",
           '<table class="who"><tr>' + "".join(f"<td>{w}:</td>" for w in words["who"]) + "</tr></table>\n",
           f"<p>{words['worksheet_intro']}</p>\n",
           f"<h2>{words['before']}</h2>\n<div class=\"intro\">\n{md(unlinked(joined(intro)))}</div>\n"]
    for e in experiments:
        n = e["number"]
        out.append(f'<section class="experiment" id="experiment-{n}">\n'
                   f'<h2>{title(md, e)}</h2>\n'
                   f'<div class="steps">\n{md(unlinked(joined(e["steps"])))}</div>\n'
                   f"<h3>{words['predict']}</h3>\n{blank(3)}"
                   f"<h3>{words['seen_dialog']}</h3>\n{blank(4)}"
                   f"<h3>{words['seen_view']}</h3>\n{blank(3)}")
        if n in questions:
            out.append(f"<h3>{words['questions']}</h3>\n<ol>\n")
            for q, _ in questions[n]:
                out.append(f'<li><p class="question">{md(unlinked(q), inline=True)}</p>\n{blank(3)}</li>\n')
            out.append("</ol>\n")
        out.append("</section>\n")
    return page(words["lang"], words["worksheet"], "".join(out))


def key(words, md, experiments, questions, pitfalls):
    out = [f"<h1>{html.escape(words['key'])}</h1>\n", f"<p><strong>{words['key_intro']}</strong></p>\n",
           md("\n".join(pitfalls)),
           f"<h2>{words['timings']}</h2>\n<table>\n"]
    for e in experiments:
        out.append(f'<tr><td><a href="#experiment-{e["number"]}">{title(md, e)}</a></td>'
                   f'<td>{md(e["timing"], inline=True) if e["timing"] else "–"}</td></tr>\n')
    out.append("</table>\n")
    for e in experiments:
        n = e["number"]
        out.append(f'<section class="experiment" id="experiment-{n}">\n'
                   f'<h2>{title(md, e)}</h2>\n')
        if e["timing"]:
            out.append(f'<p class="time"><strong>{words["time"]}:</strong> {md(e["timing"], inline=True)}</p>\n')
        out.append(f"<h3>{words['steps']}</h3>\n<div class=\"steps\">\n{md(joined(e['steps']))}</div>\n"
                   f"<h3>{words['outcomes']}</h3>\n<div class=\"outcomes\">\n{md(joined(e['outcomes']))}</div>\n")
        if n in questions:
            out.append(f"<h3>{words['answers']}</h3>\n<ol>\n")
            for q, a in questions[n]:
                out.append(f'<li><p class="question">{md(q, inline=True)}</p>\n'
                           f'<p class="answer"><strong>{words["answer"]}</strong> {md(a, inline=True)}</p></li>\n')
            out.append("</ol>\n")
        out.append("</section>\n")
    return page(words["lang"], words["key"], "".join(out))


def read_lines(path):
    with open(path, encoding="utf-8") as f:
        return f.read().split("\n")


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def main(command, *args):
    if command == "copy":
        source, out = args
        write(out, "\n".join(archive_copy(read_lines(source))))
    elif command == "sheets":
        converter, lang, guide, pitfalls, worksheet_out, key_out = args
        md = Markdown(converter)
        experiments, questions, intro = parse(archive_copy(read_lines(guide)))
        write(worksheet_out, worksheet(WORDS[lang], md, experiments, questions, intro))
        write(key_out, key(WORDS[lang], md, experiments, questions, archive_copy(read_lines(pitfalls))))
    elif command == "pdf":
        writer, source, pictures, out = args
        with open(source, encoding="utf-8") as f:
            text = re.sub(r'<a href="(?!#)[^"]*">(.*?)</a>', r"\1", f.read(), flags=re.S)

        def embedded(picture):
            with open(os.path.join(pictures, picture.group(1)), "rb") as f:
                return 'src="data:image/png;base64,' + base64.b64encode(f.read()).decode() + '"'

        text = re.sub(r'src="([^":]+\.png)"', embedded, text)
        # The fonts that a PDF embeds carry a date: a fixed one, so that two builds agree.
        subprocess.run([writer, "--quiet", "-", out], input=text.encode(),
                       env=dict(os.environ, SOURCE_DATE_EPOCH="315532800"), check=True)
    else:
        sys.exit(f"unknown command {command}")


if __name__ == "__main__":
    main(*sys.argv[1:])
