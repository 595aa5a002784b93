#!/usr/bin/python3
"""What slow readers hold of velmora-service, and whether others are served
meanwhile. Runs the real service program (BUILD_DIR/bin/velmora-service, its
shipped limits) over a fresh database of ANIMATIONS stroke animations of some
1.3 KB each (a full download: every animation, some 39 MB at 28,000), then:

1. From 127.0.0.1 (a school behind one router), DOWNLOADS full downloads,
   each read at RATE bytes a second through a 16 KiB receive buffer, as a
   slow link would. It waits until every one has its first bytes. The
   default, 1,200, is just above the service's pace of 1 KiB a second over
   each 120 s: the service counts what its HTTP library takes of an answer,
   16 KiB at a time, so a steady reader must take 8 such steps (128 KiB) in
   every 120 s, at least 1,093 bytes a second, to be sure of never being
   closed.
2. From 127.0.0.2, one after another: PROBES small requests (the animation
   count) and one full download read as fast as it comes; for each, the status
   and the time to the status line and to the whole answer.
3. From 127.0.0.1 once more: one request more than that address may hold.
4. With --fill: from 127.0.0.2, .3, ... more slow downloads at RATE until
   every connection the service serves is taken (FILL in all), then a request
   from the next address.

It reports the service's resident memory (VmRSS, and its peak VmHWM), its
threads and its open files after each step, how much the slow readers took,
and the service's log lines. Loopback addresses other than 127.0.0.1 are this
machine too (Linux); the service tells them apart as it would schools.

Usage: slow_readers.py BUILD_DIR [--downloads 64] [--rate 1200]
           [--animations 28000] [--probes 20] [--hold 30] [--fill 256]
           [--program PATH]
"""
import argparse
import contextlib
import os
import re
import socket
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

PATH = '/chatt/proceed.asmx'
ACTION = '"http://tempuri.org/GetData"'


def envelope(statement):
    text = (statement.replace('&', '&amp;').replace('<', '&lt;').replace('>', '&gt;'))
    return ('<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body>'
            '<GetData xmlns="http://tempuri.org/"><select_sql>' + text +
            '</select_sql></GetData></soap:Body></soap:Envelope>').encode()


def post(statement, close=False):
    body = envelope(statement)
    head = ('POST %s HTTP/1.1\r\nHost: 127.0.0.1\r\nSOAPAction: %s\r\nContent-Type: text/xml;charset=utf-8\r\n'
            'Content-Length: %d\r\n%s\r\n' % (PATH, ACTION, len(body), 'Connection: close\r\n' if close else ''))
    return head.encode() + body


DOWNLOAD = "SELECT * from chinese where uploaded >'' order by uploaded"
COUNT = "SELECT count(*) from chinese where madeby <> ''"


def page(i, length=1250):
    # A stroke page's shape, about 1.3 KB, as bench_service_class makes them.
    p = "'page'%d'" % i
    s = 0
    while len(p) < length:
        p += '%d,%d\'' % ((i * 7 + s * 13) % 997, (i * 3 + s * 29) % 991)
        s += 1
    return p


def status(pid):
    out = {}
    with open('/proc/%d/status' % pid) as f:
        for line in f:
            key, _, value = line.partition(':')
            if key in ('VmRSS', 'VmHWM', 'Threads'):
                out[key] = int(value.split()[0])
    out['files'] = len(os.listdir('/proc/%d/fd' % pid))
    return out


BEGAN = time.monotonic()


def report(step, pid):
    s = status(pid)
    print('%-58s RSS %6.1f MiB, peak %6.1f MiB, %3d threads, %4d open files (at %.0f s)'
          % (step, s['VmRSS'] / 1024, s['VmHWM'] / 1024, s['Threads'], s['files'], time.monotonic() - BEGAN),
          flush=True)


def start_service(program, database, cpus=None):
    """Starts the service program over `database`, on the processors `cpus`
    if given: the process (its standard error a pipe to read) and its port."""
    service = subprocess.Popen([program, '--port', '0', '--database', database],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                               preexec_fn=(lambda: os.sched_setaffinity(0, cpus)) if cpus else None)
    line = service.stdout.readline().strip()
    match = re.search(r'listening on 127\.0\.0\.1:(\d+)', line)
    if not match:
        service.kill()
        sys.exit('%s did not start: %s%s' % (program, line, service.stderr.read()))
    return service, int(match.group(1))


@contextlib.contextmanager
def running_service(program, database, log=None, cpus=None):
    """The service program running over `database` while in the block, and
    stopped after it: gives the process, its port and `log` (a new list if
    none is given), to which a thread adds each line of its standard error as
    it comes, with the seconds since the service began listening, so that the
    service never waits on a full pipe."""
    service, port = start_service(program, database, cpus)
    log = [] if log is None else log
    began = time.monotonic()
    reader = threading.Thread(target=lambda: log.extend((time.monotonic() - began, line.rstrip('\n'))
                                                        for line in service.stderr), daemon=True)
    reader.start()
    try:
        yield service, port, log
    finally:
        service.terminate()
        service.wait(timeout=30)
        reader.join(timeout=5)


def make_tables(program, path):
    # The service makes the file with its tables; the rows go in while it is
    # stopped.
    with running_service(program, path):
        pass


def signed16(code):
    return code - 65536 if code > 32767 else code


def fill_database(program, path, animations, page_bytes=1250):
    make_tables(program, path)
    db = sqlite3.connect(path)
    db.executemany("INSERT INTO chinese (chineseid, nummer, madeby, uploaded, strokes) VALUES (?, ?, 'pen', ?, ?)",
                   ((i + 1, signed16(0x4E00 + i), time.strftime('%Y-%m-%d %H:%M:%S', time.gmtime(1746093600 + i)),
                     page(i, page_bytes)) for i in range(animations)))
    db.commit()
    db.close()


@contextlib.contextmanager
def filled_database(program, animations):
    """A database of `animations` stroke animations in a folder of its own,
    removed after the block: its path."""
    with tempfile.TemporaryDirectory() as folder:
        database = os.path.join(folder, 'central.db')
        fill_database(program, database, animations)
        yield database


def add_program_arguments(parser):
    parser.add_argument('build')
    parser.add_argument('--program', help='the service program (default BUILD/bin/velmora-service)')


def add_cpu_arguments(parser):
    """--service-cpus and --client-cpus, each a list of processors (4,5); the
    script itself runs on the clients' from here on."""
    parser.add_argument('--service-cpus', type=lambda s: {int(c) for c in s.split(',')})
    parser.add_argument('--client-cpus', type=lambda s: {int(c) for c in s.split(',')})


def pin_clients(args):
    if args.client_cpus:
        os.sched_setaffinity(0, args.client_cpus)


def service_program(args):
    return args.program or os.path.join(args.build, 'bin', 'velmora-service')


def cpu_seconds(pid):
    with open('/proc/%d/stat' % pid) as f:
        fields = f.read().rsplit(')', 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf('SC_CLK_TCK')


def receive_at_least(s, data, length):
    """`data` and what comes after it on `s`, at least `length` bytes."""
    pieces = [data]
    have = len(data)
    while have < length:
        piece = s.recv(65536)
        if not piece:
            raise ConnectionResetError('the answer was cut short')
        pieces.append(piece)
        have += len(piece)
    return b''.join(pieces)


def read_answer(s, buffered=b''):
    """Reads one answer from `s`, `buffered` being what came before it: its
    status line, whether the service closes the connection after it, its body
    (a chunked one joined) and what came after it."""
    data = buffered
    while b'\r\n\r\n' not in data:
        piece = s.recv(65536)
        if not piece:
            raise ConnectionResetError('the service closed the connection before an answer')
        data += piece
    head, _, rest = data.partition(b'\r\n\r\n')
    lines = head.split(b'\r\n')
    fields = {}
    for line in lines[1:]:
        key, _, value = line.partition(b':')
        fields[key.strip().lower()] = value.strip().lower()
    if fields.get(b'transfer-encoding') == b'chunked':
        body = []
        while True:
            while b'\r\n' not in rest:
                rest = receive_at_least(s, rest, len(rest) + 1)
            size_line, _, rest = rest.partition(b'\r\n')
            size = int(size_line.split(b';')[0], 16)
            rest = receive_at_least(s, rest, size + 2)
            body.append(rest[:size])
            rest = rest[size + 2:]
            if size == 0:
                break
        body = b''.join(body)
    else:
        length = int(fields.get(b'content-length', b'0'))
        rest = receive_at_least(s, rest, length)
        body, rest = rest[:length], rest[length:]
    return lines[0].decode(errors='replace'), fields.get(b'connection') == b'close', body, rest


def connect(port, source, request, buffer=16 * 1024):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, buffer)
    s.bind((source, 0))
    s.connect(('127.0.0.1', port))
    s.sendall(request)
    s.setblocking(False)
    return s


class SlowReaders(threading.Thread):
    """Reads each socket at `rate` bytes a second, on a thread of its own, so
    that they go on reading while the probes wait for their answers."""

    def __init__(self, rate):
        super().__init__(daemon=True)
        self.rate = rate
        self.lock = threading.Lock()
        self.sockets = []
        self.first = {}
        self.heads = {}
        self.taken = 0
        self.closed = 0
        self.address = {}
        self.stopping = False

    def add(self, s, address):
        with self.lock:
            self.sockets.append(s)
            self.first[s] = None
            self.heads[s] = b''
            self.address[s] = address

    def run(self):
        last = time.monotonic()
        while not self.stopping:
            time.sleep(0.1)
            # What each may take now: the rate times the time since the last
            # round, however long the round took.
            now = time.monotonic()
            allowance = max(1, int(self.rate * min(1.0, now - last)))
            last = now
            with self.lock:
                for s in list(self.sockets):
                    try:
                        data = s.recv(allowance)
                    except BlockingIOError:
                        continue
                    except OSError:
                        data = b''
                    if not data:
                        self.sockets.remove(s)
                        self.closed += 1
                        continue
                    if self.first[s] is None:
                        self.first[s] = now
                    if len(self.heads[s]) < 12:
                        self.heads[s] += data[:12]
                    self.taken += len(data)

    def wait_started(self, count, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end and self.started() < count:
            time.sleep(0.1)

    def started(self):
        with self.lock:
            return sum(1 for t in self.first.values() if t is not None)

    def open_by_address(self):
        out = {}
        with self.lock:
            for s in self.sockets:
                out[self.address[s]] = out.get(self.address[s], 0) + 1
        return ', '.join('%s: %d' % kv for kv in sorted(out.items()))

    def statuses(self):
        out = {}
        with self.lock:
            for h in self.heads.values():
                key = h[:12].decode(errors='replace') or '(nothing yet)'
                out[key] = out.get(key, 0) + 1
        return out


def ask_counting(port, source, statement, timeout):
    """One request on a connection of its own, read as fast as it comes:
    its status line, the seconds to its first bytes and to its end, and its
    size."""
    start = time.monotonic()
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.settimeout(timeout)
    s.bind((source, 0))
    s.connect(('127.0.0.1', port))
    s.sendall(post(statement, close=True))
    head = b''
    size = 0
    first = None
    try:
        while True:
            data = s.recv(1 << 16)
            if not data:
                break
            if first is None:
                first = time.monotonic() - start
            if len(head) < 64:
                head += data[:64]
            size += len(data)
    except socket.timeout:
        pass
    s.close()
    return head.split(b'\r\n', 1)[0].decode(errors='replace'), first, time.monotonic() - start, size


def probe(port, step, count, between):
    """`count` small requests from 127.0.0.2, one after another."""
    results = []
    for _ in range(count):
        results.append(ask_counting(port, '127.0.0.2', COUNT, 60))
        between()
    answered = [r for r in results if r[0].startswith('HTTP/1.1 200')]
    others = sorted(set(r[0] for r in results if not r[0].startswith('HTTP/1.1 200')))
    times = sorted(r[2] for r in answered)
    waits = sorted(r[2] for r in results if not r[0].startswith('HTTP/1.1 200'))
    print('%s, %d requests from 127.0.0.2: %d answered 200%s%s' % (
        step, count, len(answered),
        ', in %.1f ms (median), %.1f ms at most' % (1000 * times[len(times) // 2], 1000 * times[-1]) if times else '',
        '; %d told %s after %.1f s (median)' % (len(waits), ' / '.join(others), waits[len(waits) // 2])
        if waits else ''), flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    add_program_arguments(parser)
    parser.add_argument('--downloads', type=int, default=64)
    parser.add_argument('--rate', type=int, default=1200)
    parser.add_argument('--animations', type=int, default=28000)
    parser.add_argument('--probes', type=int, default=20)
    parser.add_argument('--hold', type=float, default=30, help='seconds the slow readers read before the probes')
    parser.add_argument('--fill', type=int, default=0, help='slow downloads in all for step 4 (0: no step 4)')
    args = parser.parse_args()
    program = service_program(args)

    with filled_database(program, args.animations) as database:
        log = []
        try:
            with running_service(program, database, log) as (service, port, _):
                global BEGAN
                BEGAN = time.monotonic()
                run(args, service, port)
        finally:
            print('\nservice log: %d lines' % len(log))
            for seconds, line in log[:10]:
                print('  %6.1f s  %s' % (seconds, line.strip()))
            if len(log) > 10:
                print('  ...')


def run(args, service, port):
    pid = service.pid
    print('velmora-service on port %d over %d animations; slow readers at %d B/s each'
          % (port, args.animations, args.rate))
    report('idle', pid)
    probe(port, '0. idle', args.probes, lambda: time.sleep(0.2))

    readers = SlowReaders(args.rate)
    readers.start()
    for _ in range(args.downloads):
        readers.add(connect(port, '127.0.0.1', post(DOWNLOAD)), '127.0.0.1')
    began = time.monotonic()
    readers.wait_started(args.downloads, 60)
    print('1. %d downloads from 127.0.0.1: %d began within %.1f s: %s'
          % (args.downloads, readers.started(), time.monotonic() - began, readers.statuses()))
    time.sleep(args.hold)
    report('   after %.0f s of reading at %d B/s (%d KB taken in all)' % (args.hold, args.rate, readers.taken // 1000),
           pid)

    # 2. Another address, while the slow readers go on.
    probe(port, '2. while they read', args.probes, lambda: time.sleep(0.2))
    line, first, whole, size = ask_counting(port, '127.0.0.2', DOWNLOAD, 120)
    print('   a full download from 127.0.0.2: %s, first bytes after %.1f ms, whole (%.1f MB) after %.2f s'
          % (line, 1000 * (first or -1), size / 1e6, whole))
    report('   meanwhile', pid)

    # 3. One more from the first address than it may hold.
    line, first, whole, _ = ask_counting(port, '127.0.0.1', COUNT, 60)
    print('3. one more request from 127.0.0.1: %s after %.1f ms' % (line, 1000 * (first or -1)))

    if args.fill > args.downloads:
        address = 2
        opened = args.downloads
        per_address = 64
        while opened < args.fill:
            n = min(per_address, args.fill - opened)
            for i in range(n):
                source = '127.0.0.%d' % address
                readers.add(connect(port, source, post(DOWNLOAD)), source)
                # As a school's students come, not all in one instant.
                if i % 8 == 7:
                    time.sleep(0.05)
            opened += n
            address += 1
        readers.wait_started(opened, 60)
        time.sleep(args.hold)
        print('4. %d slow downloads from 127.0.0.1 to 127.0.0.%d at %d B/s each (%.0f KB/s in all): %s'
              % (opened, address - 1, args.rate, opened * args.rate / 1000, readers.statuses()))
        report('   every served connection taken', pid)
        line, first, whole, _ = ask_counting(port, '127.0.0.%d' % address, COUNT, 60)
        print('   a request from 127.0.0.%d: %s after %.1f ms' % (address, line, 1000 * (first or -1)))
    readers.stopping = True
    readers.join()
    print('the slow readers took %d KB in all; open at the end, by address: %s' % (readers.taken // 1000,
                                                                                 readers.open_by_address()))
    report('end', pid)


if __name__ == '__main__':
    main()
