#!/usr/bin/python3
"""Finds every word of the Chinese text of Debian's manpages-zh with the page
translator's word finder and with jieba (Debian's python3-jieba, HMM off),
in one run, and prints both in characters per second.

Usage: compare_jieba.py BUILD_DIR   (with Debian's /usr/bin/python3, where jieba is)
"""
import csv
import glob
import gzip
import os
import re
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

    with tempfile.NamedTemporaryFile('w', encoding='utf-8', suffix='.txt', delete=False) as f:
        f.write(text)
        path = f.name
    try:
        out = subprocess.run([bench, '--benchmark_filter=FindEveryWord', '--benchmark_format=csv'],
                             env=dict(os.environ, VELMORA_TRANSLATOR_TEXT=path),
                             capture_output=True, text=True, check=True).stdout
    finally:
        os.unlink(path)
    lines = [line for line in out.splitlines() if line.startswith(('name,', '"FindEveryWord'))]
    values = next(csv.DictReader(lines))
    print(f"word finder: {float(values['chars_per_second']):,.0f} characters per second, "
          f"{float(values['words_found']):.0f} words, index of {float(values['index_words']):.0f} words "
          f"in {float(values['index_MiB']):.1f} MiB")


if __name__ == '__main__':
    main()
