#!/usr/bin/python3
"""Finds every word of the Chinese text of Debian's manpages-zh with the page
translator's word finder and with jieba (Debian's python3-jieba, HMM off),
in one run, and prints both in characters per second. The finder is fed the
codes a pasted page gives its tiles, in the simplified set on the (simplified)
text and in the traditional set on the same text in traditional script (each
character replaced by its everyday traditional form from the program folder's
character database); for each it prints the share of jieba's words of two or
more characters that it also finds as words.

Usage: compare_jieba.py BUILD_DIR   (with Debian's /usr/bin/python3, where jieba is)
"""
import csv
import glob
import gzip
import os
import re
import sqlite3
import subprocess
import sys
import tempfile
import time

CHINESE = re.compile('[\u3000-\u303f\u4e00-\u9fff\uff00-\uffef]+')


def manpages_text():
    # The same runs, in the same order, as bench_translator reads them.
    runs = []
    for path in sorted(glob.glob('/usr/share/man/zh_CN/**/*.gz', recursive=True)):
        with gzip.open(path, 'rb') as f:
            page = f.read().decode('utf-8', errors='replace')
        runs.extend(m.group(0) + '\n' for m in CHINESE.finditer(page))
    return ''.join(runs)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    bench = os.path.join(sys.argv[1], 'bench', 'bench_translator')
    text = manpages_text()
    if not text:
        print('skipped: manpages-zh is not installed')
        return
    try:
        import jieba
    except ImportError:
        print('skipped: python3-jieba is not installed')
        return
    jieba.setLogLevel(60)
    jieba.initialize()
    best = None
    for _ in range(3):
        start = time.perf_counter()
        words = jieba.lcut(text, HMM=False)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    print(f'text: {len(text)} characters of manpages-zh')
    print(f'jieba {jieba.__version__} (HMM off): {len(text) / best:,.0f} characters per second, {len(words)} pieces')

    spans = set()
    at = 0
    for word in words:
        if len(word) >= 2:
            spans.add((at, len(word)))
        at += len(word)

    traditional = traditional_script(text, os.path.join(sys.argv[1], 'bin', 'Zozazad.era'))
    for mode, name, given in ((1, 'simplified', text), (0, 'traditional', traditional)):
        values, found = run_finder(bench, mode, given)
        if mode == 1:
            print(f"word finder: {float(values['chars_per_second']):,.0f} characters per second, "
                  f"{float(values['words_found']):.0f} words, index of {float(values['index_words']):.0f} words "
                  f"in {float(values['index_MiB']):.1f} MiB")
        share = 100.0 * len(spans & found) / len(spans) if spans else 0.0
        print(f"words found: {share:.1f} % of jieba's words of two or more characters ({name} mode)")


def traditional_script(text, characters):
    # The everyday traditional form of every character that has one.
    db = sqlite3.connect(f'file:{characters}?mode=ro', uri=True)
    forms = {}
    for code, trad in db.execute("SELECT teckenkod, traditionellform FROM chinese WHERE traditionellform <> ''"):
        try:
            forms[chr(int(code.strip()[2:], 16))] = chr(int(trad.strip()[2:], 16))
        except (ValueError, AttributeError):
            pass
    db.close()
    return ''.join(forms.get(c, c) for c in text)


def run_finder(bench, mode, text):
    # The finder's words of two or more characters as (start, length).
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, 'text.txt')
        out_path = os.path.join(folder, 'words.txt')
        with open(path, 'w', encoding='utf-8') as f:
            f.write(text)
        out = subprocess.run([bench, f'--benchmark_filter=FindEveryWord/{mode}$', '--benchmark_format=csv'],
                             env=dict(os.environ, VELMORA_TRANSLATOR_TEXT=path, VELMORA_TRANSLATOR_WORDS=out_path),
                             capture_output=True, text=True, check=True).stdout
        with open(out_path, encoding='ascii') as f:
            found = {tuple(int(v) for v in line.split()) for line in f if line.strip()}
    lines = [line for line in out.splitlines() if line.startswith(('name,', '"FindEveryWord'))]
    return next(csv.DictReader(lines)), found


if __name__ == '__main__':
    main()
