#!/usr/bin/python3
"""What a class's full downloads cost velmora-service in CPU, side by side for
two or more service programs (an older build beside this one, say). As
bench_service_class's 'stamps_differ' case: STUDENTS clients from 127.0.0.1
ask at the same moment for every stroke animation of a database of ANIMATIONS
(some 1.3 KB each, a 39 MB answer at 28,000), each with a last download of its
own before the first animation, so every request differs and each answer is
read on its own, as fast as it comes. A "503" is asked again after the
seconds its Retry-After gives, as the program does.

Each program runs over its own copy of one database. In each of ROUNDS rounds
each program in turn (the order swapped every round, so neither always goes
first) is started afresh and serves one class. For each run it prints the
service's CPU time over the class (user and system, from /proc/PID/stat),
the wall time until the last answer was whole, the answers whole with every
row, the 503s honoured, the service's calls that read (/proc/PID/io), minor
page faults and context switches over the class, its peak resident memory
and the load (the system's average over a minute). At the end, for each
program, the medians, and for each program after the first, round by round,
its CPU (and user and system time) over the first's, with their median and
in how many rounds it was more. The machine's other work moves the figures
from round to round; the rounds' ratios are what compare.

Pin the services and the clients to different processors, so that the
clients' own work never competes with what is measured: --service-cpus 6,7
--client-cpus 2,3,4,5.

Usage: class_downloads.py SERVICE [SERVICE ...] [--rounds 6] [--students 54]
           [--animations 28000] [--page-bytes 1250] [--service-cpus LIST] [--client-cpus LIST]
   e.g. class_downloads.py old/build/bin/velmora-service build/bin/velmora-service \\
            --service-cpus 6,7 --client-cpus 2,3,4,5
"""
import argparse
import os
import socket
import statistics
import sys
import tempfile
import threading
import time

from slow_readers import fill_database, post, running_service, status
from small_requests import context_switches, copy_database

ROW = b'&lt;z:row '
FIRST_BYTE_DEADLINE = 30
MAX_ATTEMPTS = 20


def usage(pid):
    """What the process has used so far: its CPU seconds in user and in
    system mode and its minor page faults (from /proc/PID/stat), its calls
    that read (recv, pread: /proc/PID/io) and its threads' context
    switches."""
    with open('/proc/%d/stat' % pid) as f:
        fields = f.read().rsplit(')', 1)[1].split()
    tick = os.sysconf('SC_CLK_TCK')
    calls = {}
    with open('/proc/%d/io' % pid) as f:
        for line in f:
            key, _, value = line.partition(':')
            calls[key] = int(value)
    return [int(fields[11]) / tick, int(fields[12]) / tick, calls['syscr'], int(fields[7]), context_switches(pid)]


def statement(student):
    # Each student's last download at a time of its own before the first
    # animation, as bench_service_class's stamps.
    return ("SELECT * from chinese where uploaded >'2025-04-30 09:%02d:%02d' order by uploaded"
            % (student // 60, student % 60))


class Body:
    """An answer's body as it comes, with a Content-Length or in chunks: its
    bytes and rows counted, nothing of it kept."""

    def __init__(self, fields):
        self.chunked = fields.get(b'transfer-encoding') == b'chunked'
        self.length = int(fields.get(b'content-length', b'-1'))
        self.framing = b''
        self.chunk_left = 0
        self.whole = False
        self.bytes = 0
        self.rows = 0
        self.carry = b''

    def take(self, data):
        # A row's mark may lie across two pieces.
        window = self.carry + data
        self.rows += window.count(ROW)
        self.carry = window[-(len(ROW) - 1):]
        self.bytes += len(data)

    def feed(self, data):
        if not self.chunked:
            self.take(data)
            self.whole = self.bytes == self.length
            return
        data = self.framing + data
        self.framing = b''
        at = 0
        while at < len(data) and not self.whole:
            if self.chunk_left == 0:
                end = data.find(b'\r\n', at)
                if end < 0:
                    break
                self.chunk_left = int(data[at:end].split(b';')[0], 16) + 2  # with the CR LF after it
                at = end + 2
                if self.chunk_left == 2:
                    self.whole = True
                    break
            n = min(self.chunk_left, len(data) - at)
            # The CR LF after a chunk is framing, not body.
            body = min(n, max(0, self.chunk_left - 2))
            if body:
                self.take(data[at:at + body])
            self.chunk_left -= n
            at += n
        self.framing = data[at:]


def download(port, request, rows):
    """One student's download, asked again after a 503 as told: whether it
    came whole with every row, and the 503s honoured."""
    told = 0
    for _ in range(MAX_ATTEMPTS):
        s = socket.create_connection(('127.0.0.1', port))
        s.settimeout(FIRST_BYTE_DEADLINE)
        try:
            s.sendall(request)
            head = b''
            while b'\r\n\r\n' not in head:
                piece = s.recv(65536)
                if not piece:
                    return False, told
                head += piece
                s.settimeout(120)
            head, _, rest = head.partition(b'\r\n\r\n')
            lines = head.split(b'\r\n')
            fields = {}
            for line in lines[1:]:
                key, _, value = line.partition(b':')
                fields[key.strip().lower()] = value.strip().lower()
            if lines[0].startswith(b'HTTP/1.1 503 '):
                told += 1
                s.close()
                time.sleep(int(fields.get(b'retry-after', b'1')))
                continue
            if not lines[0].startswith(b'HTTP/1.1 200 '):
                return False, told
            body = Body(fields)
            body.feed(rest)
            while not body.whole:
                piece = s.recv(262144)
                if not piece:
                    break
                body.feed(piece)
            return body.whole and body.rows == rows, told
        except OSError:
            return False, told
        finally:
            s.close()
    return False, told


def run_class(port, pid, students, animations):
    """One class at the same moment: what the service used meanwhile (see
    usage()), the wall seconds, the answers whole and the 503s honoured."""
    requests = [post(statement(s), close=True) for s in range(students)]
    outcomes = [None] * students
    gate = threading.Barrier(students + 1)

    def student(i):
        gate.wait()
        outcomes[i] = download(port, requests[i], animations)

    threads = [threading.Thread(target=student, args=(i,)) for i in range(students)]
    for t in threads:
        t.start()
    before = usage(pid)
    gate.wait()
    start = time.monotonic()
    for t in threads:
        t.join()
    wall = time.monotonic() - start
    # What the service still does after the last answer (the connections'
    # ends) is done within a moment.
    time.sleep(0.2)
    used = [after - b for after, b in zip(usage(pid), before)]
    return used, wall, sum(1 for ok, _ in outcomes if ok), sum(told for _, told in outcomes)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('services', nargs='+')
    parser.add_argument('--rounds', type=int, default=6)
    parser.add_argument('--students', type=int, default=54)
    parser.add_argument('--animations', type=int, default=28000)
    parser.add_argument('--page-bytes', type=int, default=1250,
                        help="each animation's page, about this many bytes (the largest a stroke page takes: 65700)")
    parser.add_argument('--service-cpus', help='processors for the services, e.g. 6,7')
    parser.add_argument('--client-cpus', help='processors for this script and its clients, e.g. 2,3,4,5')
    args = parser.parse_args()
    cpus = lambda text: {int(c) for c in text.split(',')} if text else None
    service_cpus = cpus(args.service_cpus)
    if args.client_cpus:
        os.sched_setaffinity(0, cpus(args.client_cpus))

    results = [[] for _ in args.services]
    with tempfile.TemporaryDirectory() as folder:
        original = os.path.join(folder, 'original.db')
        fill_database(args.services[0], original, args.animations, args.page_bytes)
        databases = []
        for i in range(len(args.services)):
            databases.append(os.path.join(folder, 'central%d.db' % i))
            copy_database(original, databases[-1])
        print('%d students at once, a full download each of %d animations, %d rounds; services on processors %s, '
              'clients on %s' % (args.students, args.animations, args.rounds, args.service_cpus or 'any',
                                 args.client_cpus or 'any'), flush=True)
        for r in range(args.rounds):
            order = list(range(len(args.services)))
            if r % 2:
                order.reverse()
            for i in order:
                with running_service(args.services[i], databases[i], cpus=service_cpus) as (service, port, log):
                    used, wall, answered, told = run_class(port, service.pid, args.students, args.animations)
                    peak = status(service.pid)['VmHWM'] / 1024
                run = {'cpu': used[0] + used[1], 'user': used[0], 'system': used[1], 'reads': used[2],
                       'faults': used[3], 'switches': used[4], 'wall': wall, 'answered': answered, 'told': told,
                       'load': os.getloadavg()[0]}
                results[i].append(run)
                print('round %d  %-44s CPU %6.2f s (user %5.2f, system %5.2f)  wall %5.2f s  %2d of %d whole  '
                      '%d told to wait  %6d reads, %6d page faults, %6d context switches  peak %5.1f MiB  load %4.1f%s'
                      % (r + 1, args.services[i][-44:], run['cpu'], run['user'], run['system'], wall, answered,
                         args.students, told, run['reads'], run['faults'], run['switches'], peak, run['load'],
                         '  %d log lines, the first: %s' % (len(log), log[0][1]) if log else ''), flush=True)

    loads = [x['load'] for rounds in results for x in rounds]
    print('load %.1f to %.1f (the system\'s average over a minute, after each run)' % (min(loads), max(loads)))
    median = lambda rounds, key: statistics.median(x[key] for x in rounds)
    for i, program in enumerate(args.services):
        rounds = results[i]
        print('%s\n  CPU %.2f s (median of %d, %.2f-%.2f; user %.2f, system %.2f), wall %.2f s (median, %.2f-%.2f), '
              '%d reads, %d page faults, %d context switches (medians), %d of %d answers whole'
              % (program, median(rounds, 'cpu'), len(rounds), min(x['cpu'] for x in rounds),
                 max(x['cpu'] for x in rounds), median(rounds, 'user'), median(rounds, 'system'),
                 median(rounds, 'wall'), min(x['wall'] for x in rounds), max(x['wall'] for x in rounds),
                 median(rounds, 'reads'), median(rounds, 'faults'), median(rounds, 'switches'),
                 sum(x['answered'] for x in rounds), args.students * len(rounds)))
        if i > 0:
            for key in ('cpu', 'user', 'system'):
                ratios = [x[key] / b[key] for x, b in zip(rounds, results[0]) if b[key] > 0]
                print('  %s against the first, round by round: %s; median x%.3f, more in %d of %d rounds'
                      % (key if key != 'cpu' else 'CPU', ' '.join('%.2f' % q for q in ratios),
                         statistics.median(ratios), sum(q > 1 for q in ratios), len(ratios)))
    return 0


if __name__ == '__main__':
    sys.exit(main())
