#!/usr/bin/python3
"""What a plain small request costs velmora-service, side by side for two or
more service programs (an older build beside this one, say). Each program
runs over its own copy of one database of CHARACTERS character rows, a third
of them with a stroke animation of some 1.3 KB. In each of ROUNDS rounds,
each program in turn (the order swapped every round, so neither always goes
first) is started afresh, warmed up, and gets REQUESTS look-ups of a
character by number, the stroke editor's check ("SELECT * from chinese where
nummer=" and the number), CLIENTS at once, each client on a kept-alive
connection of its own (or, with --close, a connection per request), the
envelope and header as the program's own client sends them. Every program
gets the same numbers in the same order.

For each program it prints the median wall time of a round, the latency of a
request (from its first byte sent to its answer's last byte read: 50th, 90th
and 99th percentile over all rounds), the service's CPU time a request
(user and system, from /proc/PID/stat, median over rounds) and its threads'
context switches a request (from /proc/PID/task/*/status, median over rounds:
each wait of a thread for another is one). For each program after the first:
in how many rounds it was slower than the first, and the median of the
rounds' ratios. Any answer other than a "200" with the row is counted and
printed.

Pin the services and the load to different processors, so that the load's
own work never competes with what is measured: --service-cpus 0,1
--client-cpus 2,3.

Usage: small_requests.py SERVICE [SERVICE ...] [--requests 5000]
           [--clients 8] [--rounds 16] [--characters 13000]
           [--service-cpus LIST] [--client-cpus LIST] [--close]
   e.g. small_requests.py old/build/bin/velmora-service build/bin/velmora-service \\
            --service-cpus 4,5 --client-cpus 6,7
"""
import argparse
import glob
import os
import random
import socket
import sqlite3
import statistics
import sys
import tempfile
import threading
import time

# The helpers the service benches share; page: a stroke page's shape, about
# 1.3 KB, as the slow readers' animations have.
from slow_readers import cpu_seconds, make_tables, page, read_answer, running_service, signed16

ACTION = b'"http://tempuri.org/GetData"'
# The envelope as SOAPSender writes it: namespaces in its order, no XML
# declaration, CR LF after the document.
ENVELOPE = ('<soap:Envelope xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" '
            'xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/">'
            '<soap:Body><GetData xmlns="http://tempuri.org/"><select_sql>%s</select_sql></GetData></soap:Body>'
            '</soap:Envelope>\r\n')
# The program's own text of the look-up (its ServiceStatements), the number
# written as QString::number writes it.
STATEMENT = 'SELECT * from chinese where nummer=%d'


def request(port, number, close):
    body = (ENVELOPE % (STATEMENT % number)).encode()
    # The header fields the program's Qt client sends.
    return (b'POST /chatt/proceed.asmx HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nSOAPAction: %s\r\n'
            b'Content-Type: text/xml;charset=utf-8\r\nContent-Length: %d\r\nConnection: %s\r\n'
            b'Accept-Encoding: gzip, deflate\r\nAccept-Language: en-US,*\r\nUser-Agent: Mozilla/5.0\r\n\r\n'
            % (port, ACTION, len(body), b'close' if close else b'Keep-Alive')) + body


def make_database(program, path, characters):
    make_tables(program, path)
    db = sqlite3.connect(path)
    rows = []
    for i in range(characters):
        code = 0x4E00 + i
        animated = i % 3 == 0
        rows.append((i + 1, signed16(code), '&H%04X' % code, chr(code), chr(code), '%d.%d' % (i % 214 + 1, i % 17),
                     i % 30 + 1, '2025-05-01 10:00:00' if animated else None, 'pen' if animated else '',
                     time.strftime('%Y-%m-%d %H:%M:%S', time.gmtime(1746093600 + i)) if animated else None,
                     page(i) if animated else None))
    db.executemany('INSERT INTO chinese (chineseid, nummer, teckenkod, forenklaform, traditionellform, '
                   'kinesisktradikal, summa, taken, madeby, uploaded, strokes) VALUES (?,?,?,?,?,?,?,?,?,?,?)', rows)
    db.commit()
    db.close()


def copy_database(source, target):
    with sqlite3.connect(source) as a, sqlite3.connect(target) as b:
        a.backup(b)
    a.close()
    b.close()


def context_switches(pid):
    total = 0
    for status in glob.glob('/proc/%d/task/*/status' % pid):
        try:
            with open(status) as f:
                for line in f:
                    if line.startswith(('voluntary_ctxt_switches', 'nonvoluntary_ctxt_switches')):
                        total += int(line.split()[1])
        except OSError:
            pass  # a thread that ended meanwhile
    return total


def client(port, requests, close, latencies, failures, gate):
    s = None
    buffered = b''
    gate.wait()
    for r in requests:
        start = time.perf_counter()
        try:
            if s is None:
                s = socket.create_connection(('127.0.0.1', port))
                s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
                buffered = b''
            s.sendall(r)
            line, closing, body, buffered = read_answer(s, buffered)
            status = int(line.split()[1])
        except OSError as e:
            failures.append(str(e))
            s = None
            continue
        latencies.append(time.perf_counter() - start)
        if status != 200 or b'z:row' not in body:
            failures.append('%d %s' % (status, body[:80]))
        if closing or close:
            s.close()
            s = None
    if s is not None:
        s.close()


def run(port, pid, numbers, clients, close):
    """One round: the numbers' requests shared among `clients` clients at
    once. Gives its wall seconds, its latencies, the service's CPU seconds
    and context switches, and its failures."""
    shares = [[request(port, n, close) for n in numbers[c::clients]] for c in range(clients)]
    latencies = [[] for _ in range(clients)]
    failures = []
    gate = threading.Barrier(clients + 1)
    threads = [threading.Thread(target=client, args=(port, shares[c], close, latencies[c], failures, gate))
               for c in range(clients)]
    for t in threads:
        t.start()
    cpu = cpu_seconds(pid)
    switches = context_switches(pid)
    gate.wait()
    start = time.perf_counter()
    for t in threads:
        t.join()
    wall = time.perf_counter() - start
    # What the service still does after the last answer (a connection's end)
    # is done within a moment.
    time.sleep(0.05)
    return (wall, [x for c in latencies for x in c], cpu_seconds(pid) - cpu, context_switches(pid) - switches,
            failures)


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(p / 100 * len(ordered)))]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('services', nargs='+')
    parser.add_argument('--requests', type=int, default=5000, help='requests in a round')
    parser.add_argument('--clients', type=int, default=8, help='requests at once')
    parser.add_argument('--rounds', type=int, default=16)
    parser.add_argument('--characters', type=int, default=13000, help='character rows in the database')
    parser.add_argument('--service-cpus', help='processors for the services, e.g. 0,1')
    parser.add_argument('--client-cpus', help='processors for this script, e.g. 2,3')
    parser.add_argument('--close', action='store_true', help='a connection per request, closed after its answer')
    args = parser.parse_args()
    cpus = lambda text: {int(c) for c in text.split(',')} if text else None
    service_cpus = cpus(args.service_cpus)
    if args.client_cpus:
        os.sched_setaffinity(0, cpus(args.client_cpus))

    chosen = random.Random(69)
    numbers = [signed16(0x4E00 + chosen.randrange(args.characters)) for _ in range(args.requests)]
    with tempfile.TemporaryDirectory() as folder:
        original = os.path.join(folder, 'original.db')
        make_database(args.services[0], original, args.characters)
        databases = []
        for i in range(len(args.services)):
            databases.append(os.path.join(folder, 'central%d.db' % i))
            copy_database(original, databases[-1])
        print('%d requests a round, %d at once%s, %d rounds, over %d characters; services on processors %s, '
              'this script on %s; load %.1f' % (args.requests, args.clients, ', a connection each' * args.close,
                                                args.rounds, args.characters, args.service_cpus or 'any',
                                                args.client_cpus or 'any', os.getloadavg()[0]), flush=True)
        results = [[] for _ in args.services]
        for r in range(args.rounds):
            order = list(range(len(args.services)))
            if r % 2:
                order.reverse()
            for i in order:
                # Started afresh each round: where the system places a
                # process's threads, on one processor or apart, changes what
                # each hand-over between them costs, and stays so for the
                # process's life.
                with running_service(args.services[i], databases[i], cpus=service_cpus) as (service, port, _):
                    run(port, service.pid, numbers[:args.requests // 5], args.clients, args.close)  # warm-up
                    results[i].append(run(port, service.pid, numbers, args.clients, args.close))

    print('load at the end %.1f (the system\'s average over a minute)' % os.getloadavg()[0])
    for i, program in enumerate(args.services):
        rounds = results[i]
        latencies = [x for r in rounds for x in r[1]]
        failures = [f for r in rounds for f in r[4]]
        print('%s\n  wall %.3f s (median of %d rounds, %.3f-%.3f); latency p50 %.3f ms, p90 %.3f ms, p99 %.3f ms; '
              'service CPU %.3f ms a request; %.1f context switches a request%s'
              % (program, statistics.median(r[0] for r in rounds), len(rounds), min(r[0] for r in rounds),
                 max(r[0] for r in rounds), 1000 * percentile(latencies, 50), 1000 * percentile(latencies, 90),
                 1000 * percentile(latencies, 99),
                 1000 * statistics.median(r[2] for r in rounds) / args.requests,
                 statistics.median(r[3] for r in rounds) / args.requests,
                 '; %d failed, first: %s' % (len(failures), failures[0]) if failures else ''))
        if i > 0:
            walls = [r[0] / b[0] for r, b in zip(rounds, results[0])]
            cpu = [r[2] / b[2] for r, b in zip(rounds, results[0]) if b[2] > 0]
            print('  against the first: slower in %d of %d rounds, wall x%.3f (median), CPU x%.3f (median)'
                  % (sum(w > 1 for w in walls), len(walls), statistics.median(walls), statistics.median(cpu)))
    return 0


if __name__ == '__main__':
    sys.exit(main())
