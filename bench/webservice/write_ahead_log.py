#!/usr/bin/python3
"""What a slow download and a stream of writes make of velmora-service's
write-ahead log ("central.db-wal"). Runs the real service program over a
fresh database of ANIMATIONS stroke animations of some 1.3 KB each (as
slow_readers.py makes them; a full download is some 39 MB at 28,000), then:

1. From 127.0.0.1, one full download read at RATE bytes a second through a
   16 KiB receive buffer, as a slow link would (the default, 1,536, is the
   1.5 KiB/s of the run this measures).
2. Once its first bytes have come, from 127.0.0.2 on WRITERS kept-alive
   connections, the program's own new-word statement ("insert into
   newchinese (chinese,pinyin) values(...)", a word of 20 bytes), each sent
   as soon as the last was answered, for SECONDS seconds.
3. The slow reader hangs up; the writes go on for AFTER seconds more.
4. The writes stop; it waits QUIET seconds.

Every STEP seconds, and at the end of each part, it prints the log's size on
disk, the database file's, the writes answered (by status) and the
service's resident memory (VmRSS, and its peak VmHWM). At the end: the
log's largest size, what the stream of writes cost in disk a minute (the
database file's growth; the log's share is bounded), and how much the slow
reader took.

With --admin WAIT, once the reader has hung up and while the writes go on,
an admin copies the database with the sqlite3 shell as the admin's guide (docs/service-admin.md) says:
"VACUUM INTO" and ".backup", each given WAIT seconds. It prints how long
each took (or that it had not ended), the writes answered meanwhile, and
the copy's integrity check.

With --compare OTHER, it first makes a full download from OTHER and from
PROGRAM over the same database, with nothing written meanwhile, and says
whether the two answers are the same, byte for byte.

Usage: write_ahead_log.py BUILD_DIR [--program PATH] [--compare PATH]
           [--animations 28000] [--rate 1536] [--writers 4] [--seconds 30]
           [--after 10] [--quiet 5] [--step 5] [--admin 90]
   e.g. write_ahead_log.py build --program ../old/build/bin/velmora-service
"""
import argparse
import hashlib
import os
import socket
import subprocess
import threading
import time

from slow_readers import (DOWNLOAD, SlowReaders, add_program_arguments, connect, filled_database, post, read_answer,
                          running_service, service_program, status)

WORD = "insert into newchinese (chinese,pinyin) values('&H4E00&H4E8C','yi er')"


class Writers:
    """WRITERS connections from `source`, each sending the next insert as soon
    as the last one was answered, on the same kept-alive connection."""

    def __init__(self, port, source, count):
        self.port = port
        self.source = source
        self.request = post(WORD)
        self.lock = threading.Lock()
        self.statuses = {}
        self.stopping = False
        self.threads = [threading.Thread(target=self.run, daemon=True) for _ in range(count)]

    def start(self):
        for t in self.threads:
            t.start()

    def stop(self):
        self.stopping = True
        for t in self.threads:
            t.join()

    def counted(self, status_line):
        with self.lock:
            self.statuses[status_line] = self.statuses.get(status_line, 0) + 1

    def summary(self):
        with self.lock:
            return ', '.join('%s: %d' % kv for kv in sorted(self.statuses.items())) or 'none yet'

    def answered(self):
        with self.lock:
            return sum(self.statuses.values())

    def run(self):
        s = None
        buffered = b''
        while not self.stopping:
            try:
                if s is None:
                    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
                    s.settimeout(30)
                    s.bind((self.source, 0))
                    s.connect(('127.0.0.1', self.port))
                    buffered = b''
                s.sendall(self.request)
                line, close, _, buffered = read_answer(s, buffered)
                self.counted(line)
                if close:
                    s.close()
                    s = None
            except OSError as e:
                self.counted('error: %s' % e.__class__.__name__)
                if s is not None:
                    s.close()
                s = None
        if s is not None:
            s.close()


def size(path):
    try:
        return os.path.getsize(path)
    except OSError:
        return 0


def download(port):
    """A full download read as fast as it comes, on a connection of its own:
    its body."""
    s = socket.create_connection(('127.0.0.1', port))
    s.settimeout(120)
    s.sendall(post(DOWNLOAD, close=True))
    line, _, body, _ = read_answer(s)
    s.close()
    return line, body


def admin_copies(database, writers, wait):
    """The admin's guide's two copies an admin takes while the service runs."""
    copy = database + '.copy'
    for command in ("VACUUM INTO '%s'", ".backup '%s'"):
        if os.path.exists(copy):
            os.remove(copy)
        before = writers.answered()
        start = time.monotonic()
        try:
            subprocess.run(['sqlite3', '-cmd', '.timeout 5000', database, command % copy], timeout=wait, check=True,
                           capture_output=True)
        except subprocess.TimeoutExpired:
            print('%s: not ended after %.0f s, while %d writes were answered'
                  % (command.split()[0], wait, writers.answered() - before), flush=True)
            continue
        took = time.monotonic() - start
        checked = subprocess.run(['sqlite3', copy, 'PRAGMA integrity_check'], capture_output=True, text=True)
        print('%s: %.2f s, while %d writes were answered; the copy %.1f MB, its integrity check: %s'
              % (command.split()[0], took, writers.answered() - before, size(copy) / 1e6,
                 (checked.stdout + checked.stderr).strip()), flush=True)
    if os.path.exists(copy):
        os.remove(copy)


def compare(program, other, database):
    answers = []
    for p in (other, program):
        with running_service(p, database) as (_, port, _):
            answers.append((p,) + download(port))
    for p, line, body in answers:
        print('a full download from %s: %s, %d bytes, sha256 %s'
              % (p, line, len(body), hashlib.sha256(body).hexdigest()[:16]))
    print('the two answers are %s' % ('the same, byte for byte' if answers[0][2] == answers[1][2] else 'DIFFERENT'),
          flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    add_program_arguments(parser)
    parser.add_argument('--compare', help='another service program whose full download to compare with')
    parser.add_argument('--animations', type=int, default=28000)
    parser.add_argument('--rate', type=int, default=1536)
    parser.add_argument('--writers', type=int, default=4)
    parser.add_argument('--seconds', type=float, default=30)
    parser.add_argument('--after', type=float, default=10)
    parser.add_argument('--quiet', type=float, default=5)
    parser.add_argument('--step', type=float, default=5)
    parser.add_argument('--admin', type=float, help='seconds each of an admin\'s copies is given')
    args = parser.parse_args()
    program = service_program(args)

    with filled_database(program, args.animations) as database:
        if args.compare:
            compare(program, args.compare, database)
        log = []
        try:
            with running_service(program, database, log) as (service, port, _):
                run(args, service.pid, port, database)
        finally:
            print('service log: %d lines' % len(log))
            for _, line in log[:5]:
                print('  ' + line)


def run(args, pid, port, database):
    wal = database + '-wal'
    began = time.monotonic()
    largest = [0]

    def report(what, writers=None):
        s = status(pid)
        largest[0] = max(largest[0], size(wal))
        print('%6.1f s  %-26s log %7.1f MB  database %6.1f MB  writes %-28s  RSS %5.1f MiB (peak %5.1f)'
              % (time.monotonic() - began, what, size(wal) / 1e6, size(database) / 1e6,
                 writers.summary() if writers else '-', s['VmRSS'] / 1024, s['VmHWM'] / 1024), flush=True)

    print('velmora-service (pid %d) on port %d over %d animations; a download read at %d B/s from 127.0.0.1, '
          '%d writers from 127.0.0.2' % (pid, port, args.animations, args.rate, args.writers))
    report('idle')
    reader = SlowReaders(args.rate)
    reader.start()
    slow = connect(port, '127.0.0.1', post(DOWNLOAD))
    reader.add(slow, '127.0.0.1')
    reader.wait_started(1, 60)
    print('the slow download began: %s' % ', '.join(reader.statuses()))

    writers = Writers(port, '127.0.0.2', args.writers)
    start_bytes = size(database)
    start = time.monotonic()
    writers.start()

    def phase(name, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            time.sleep(min(args.step, max(0.0, end - time.monotonic())))
            report(name, writers)

    phase('1. download and writes', args.seconds)
    reader.stopping = True
    reader.join()
    slow.close()
    print('the slow reader hung up after taking %d KB' % (reader.taken // 1000))
    if args.admin:
        admin_copies(database, writers, args.admin)
    phase('2. writes only', args.after)
    writes = writers.answered()
    spent = time.monotonic() - start
    writers.stop()
    phase('3. quiet', args.quiet)
    grown = size(database) - start_bytes
    print('the log at most %.1f MB, %.1f MB at the end; %d writes answered in %.0f s (%.0f a second); the database '
          'file grew %.1f MB, %.1f MB a minute' % (largest[0] / 1e6, size(wal) / 1e6, writes, spent, writes / spent,
                                                  grown / 1e6, grown / 1e6 * 60 / spent))


if __name__ == '__main__':
    main()
