#!/usr/bin/env python3
"""check-worksheet.py SOURCE_DIR PAGES_DIR [STUDENTS_DIR]

The students' worksheet and the teachers' key that the build made in PAGES_DIR/docs, read against
their guide in SOURCE_DIR/docs as the archive holds it (its repository-only text left out): the
same experiments in the same order, each with all of the guide's steps, and the same questions;
the worksheet with the text that opens the guide's experiments (what holds for all of them);
the key with every outcome (each paragraph and picture), every model answer and every timing; the
worksheet with no outcome, no model answer and no timing.

With STUDENTS_DIR, an unpacked students' archive: no page of it holds a sentence of an outcome or
of a model answer of either guide, nor a picture that only an outcome shows.
"""
import html
import os
import re
import sys

SHEETS = {"guia": ("ficha", "gabarito"), "guide": ("worksheet", "key")}
SENTENCE_WORDS = 6  # shorter pieces ("Processo terminado! na hora.") can rightly be anywhere

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message, file=sys.stderr)


def words(text):
    return " ".join(re.findall(r"\w+", text))


def md_plain(text):
    text = re.sub(r"!\[[^\]]*\]\([^)]*\)", " ", text)
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)
    text = re.sub(r"(?m)^\s*(```|~~~)\S*", " ", text)  # a fence and its language word
    return re.sub(r"(?m)^\s*(\d+\.|[-*])\s+", " ", text)


def html_plain(text):
    return html.unescape(re.sub(r"<[^>]*>", " ", text))


def pictures(text):
    return set(re.findall(r"!\[[^\]]*\]\(([^)\s]+)\)", text))


def archive_lines(path):
    lines, dropped = [], False
    for line in open(path, encoding="utf-8").read().split("\n"):
        mark = line.strip()
        if mark in ("<!-- repo-only -->", "<!-- /repo-only -->"):
            dropped = mark == "<!-- repo-only -->"
        elif not dropped:
            shown = re.fullmatch(r"<!-- archive: (.*) -->", mark)
            if shown:
                lines.append(shown.group(1))
            elif not re.fullmatch(r"<!--.*-->", mark):
                lines.append(line)
    return lines


def read_guide(path):
    """[(number, title, steps, outcomes, timing)], {number: [(question, answer)]}, and the text
    that opens the experiments' section, as Markdown."""
    experiments, asked, opening, intro = [], {}, [], None
    experiment = questions_on = None
    block, fenced = [], False

    def end_block():
        if experiment is not None and block:
            text = "\n".join(block)
            if re.match(r"\*(Tempo|Time):\*", text):
                experiment[4].append(text)
            elif experiment[3] or re.match(r"\*[^*\s]", text):
                experiment[3].append(text)
            else:
                experiment[2].append(text)
        block.clear()

    for line in archive_lines(path) + ["#"]:
        if line.startswith("#"):
            end_block()
            heading = re.match(r"### (\d+)\. (.*)", line)
            if heading and intro is None:
                intro = "\n".join(opening)
            opening = [] if line.startswith("## ") else opening
            experiment = (heading.group(1), heading.group(2), [], [], []) if heading else None
            if experiment:
                experiments.append(experiment)
            questions_on = None
            continue
        on = re.fullmatch(r"\*\*(\d+)\. .*\*\*\s*", line)
        if on:
            questions_on = on.group(1)
            asked[questions_on] = ""
        elif questions_on:
            asked[questions_on] += " " + line
        if intro is None and not line.startswith("#"):
            opening.append(line)
        if re.match(r"\s*(```|~~~)", line):
            fenced = not fenced
        if line.strip() or fenced:
            block.append(line)
        else:
            end_block()
    pairs = {n: re.findall(r"\*[PQ]:\*(.*?)\*[RA]:\*(.*?)(?=\*[PQ]:\*|$)", text, re.S) for n, text in asked.items()}
    return experiments, pairs, intro or ""


def sentences(markdown):
    for piece in re.split(r"[.!?;:](?:\s|$)", md_plain(markdown)):
        piece = words(piece)
        if len(piece.split()) >= SENTENCE_WORDS:
            yield piece


def sections(page):
    return re.findall(r'<section class="experiment" id="experiment-(\d+)">(.*?)</section>', page, re.S)


def part(section, pattern):
    return [html_plain(found) for found in re.findall(pattern, section, re.S)]


def check_sheets(name, experiments, asked, intro, answers, worksheet, key):
    """One guide's worksheet and key: what each must hold, and that the worksheet holds no
    sentence of an outcome, a model answer or a timing."""
    for page_name, page in ((SHEETS[name][0], worksheet), (SHEETS[name][1], key)):
        found = sections(page)
        expected = [e[0] for e in experiments]
        if [n for n, _ in found] != expected:
            fail(f"{page_name}: experiments {[n for n, _ in found]}, the guide {expected}")
            continue
        for (number, title, steps, outcomes, timing), (_, section) in zip(experiments, found):
            where = f"{page_name}, experiment {number}"
            if words(number + " " + md_plain(title)) != words(" ".join(part(section, r"<h2>(.*?)</h2>"))):
                fail(f"{where}: not the guide's title")
            if words(md_plain("\n".join(steps))) != words(" ".join(part(section, r'<div class="steps">(.*?)</div>'))):
                fail(f"{where}: not the guide's steps")
            questions = [words(md_plain(q)) for q, _ in asked.get(number, [])]
            if [words(q) for q in part(section, r'<p class="question">(.*?)</p>')] != questions:
                fail(f"{where}: not the guide's questions")
            if page is key:
                if words(md_plain("\n\n".join(outcomes))) != words(" ".join(part(section, r'<div class="outcomes">(.*?)</div>'))):
                    fail(f"{where}: not the guide's outcomes")
                shown = set(re.findall(r'<img src="([^"]+)"', section))
                for picture in pictures("\n".join(outcomes)) - shown:
                    fail(f"{where}: the outcome's picture {picture} is missing")
                given = [words(a) for a in part(section, r'<p class="answer">(.*?)</p>')]
                for (_, a), found_answer in zip(asked.get(number, []), given + [""] * len(asked.get(number, []))):
                    if not found_answer.endswith(words(md_plain(a))):
                        fail(f"{where}: a model answer is missing or not the guide's")
                for t in timing:
                    if words(md_plain(re.sub(r"^\*\w+:\*", "", t))) not in words(" ".join(part(section, r'<p class="time">(.*?)</p>'))):
                        fail(f"{where}: the timing is missing")
    worksheet_text = words(html_plain(worksheet))
    if not intro.strip() or words(md_plain(intro)) not in worksheet_text:
        fail(f"{SHEETS[name][0]}: lacks the text that opens the guide's experiments")
    for sentence in answers:
        if sentence in worksheet_text:
            fail(f"{SHEETS[name][0]}: holds an answer: {sentence}")


def main(source_dir, pages_dir, students_dir=None):
    guides = {name: read_guide(os.path.join(source_dir, "docs", name + ".md")) for name in SHEETS}
    # What the students are meant to read; an outcome's sentence that is also there gives nothing away.
    for_students = " ".join(words(md_plain(" ".join([e[1]] + e[2] + [q for q, _ in asked.get(e[0], [])])))
                            for experiments, asked, _ in guides.values() for e in experiments)
    for_students += " " + " ".join(words(md_plain(intro)) for _, _, intro in guides.values())
    answers, outcome_pictures = {}, set()
    for name, (experiments, asked, intro) in guides.items():
        found = [s for e in experiments for s in sentences("\n\n".join(e[3]))]
        found += [s for pairs in asked.values() for _, a in pairs for s in sentences(a)]
        found += [s for e in experiments for t in e[4] for s in sentences(re.sub(r"^\*\w+:\*", "", t))]
        answers[name] = [s for s in found if s not in for_students]
        outcome_pictures |= {os.path.basename(p) for e in experiments for p in pictures("\n".join(e[3]))}
        outcome_pictures -= {os.path.basename(p) for e in experiments for p in pictures("\n".join(e[2]))}
        counts = (len(experiments), sum(len(e[2]) for e in experiments), sum(len(p) for p in asked.values()),
                  len(answers[name]))
        print(f"{name}.md: {counts[0]} experiments, {counts[1]} blocks of steps, {counts[2]} questions, "
              f"{counts[3]} sentences of outcomes, answers and timings")
        if not all(counts):
            fail(f"{name}.md: nothing to check against ({counts})")
        pages = [open(os.path.join(pages_dir, "docs", sheet + ".html"), encoding="utf-8").read()
                 for sheet in SHEETS[name]]
        check_sheets(name, experiments, asked, intro, answers[name], *pages)
    if students_dir:
        held = 0
        for root, _, names in os.walk(students_dir):
            for file in names:
                path = os.path.join(root, file)
                if file in outcome_pictures:
                    fail(f"the students' archive holds the outcome's picture {os.path.relpath(path, students_dir)}")
                if not file.endswith((".html", ".md", ".txt")):
                    continue
                held += 1
                raw = open(path, encoding="utf-8").read()
                text = words(html_plain(raw) if file.endswith(".html") else md_plain(raw))
                for sentence in {s for found in answers.values() for s in found}:
                    if sentence in text:
                        fail(f"{os.path.relpath(path, students_dir)} in the students' archive holds an answer: {sentence}")
        print(f"the students' archive: {held} pages, none with an outcome or a model answer" if not failures else "")
        if not held:
            fail(f"no pages in {students_dir}")
    if not failures:
        print("the worksheets and keys are in step with their guides")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
