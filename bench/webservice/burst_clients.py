#!/usr/bin/python3
"""A burst of clients from one address of velmora-service: a school's
programs asking at the same moment. Each run starts the service program
afresh (BUILD_DIR/bin/velmora-service, its shipped limits, or --program) over
a fresh database, and CLIENTS clients from 127.0.0.1, released together, each
send REQUESTS small requests (the animation count), every one on a new
connection, with Python's standard HTTP client (which sends a request's
header and its body in two writes). Each asks again as the program does: at
once after a first 408, and after a 503 (or a further 408) once its
Retry-After has passed. A request that meets a reset, a broken pipe or a
close without an answer is failed, as the program would report it; a client
gives up on a request after --patience seconds.

With --insert each request inserts a missing word of its own in place of
the count, and the run also says how many of them were stored, and how many
more than once. With --flood RATE a script floods silent connections from
the same address meanwhile, as connection_floods.py's silent flood (1,100
connections that never send a byte), each one the service closes opened anew
at up to RATE a second, from a few seconds before the burst to its end.

For each run it prints how many requests were answered 200, the failures by
kind, the 503s and 408s met on the way, the wall time, the service's peak
resident memory and the lines it logged, with the most frequent kinds. Every run stops by itself.

Usage: burst_clients.py BUILD_DIR [--program PATH] [--clients 500] [--requests 4]
           [--runs 5] [--patience 120] [--insert] [--flood RATE]
"""
import argparse
import collections
import http.client
import itertools
import sqlite3
import threading
import time

from connection_floods import Flood
from slow_readers import COUNT, add_program_arguments, envelope, filled_database, running_service, \
    service_program, status

HEADERS = {'SOAPAction': '"http://tempuri.org/GetData"', 'Content-Type': 'text/xml;charset=utf-8'}


def ask(port, outcomes, lock, patience, statement=COUNT):
    """One request, asked again as the program does until it is answered or
    fails: its outcome is counted in `outcomes`."""
    body = envelope(statement)
    give_up = time.monotonic() + patience
    not_read = False
    while True:
        connection = http.client.HTTPConnection('127.0.0.1', port, timeout=60)
        try:
            connection.request('POST', '/chatt/proceed.asmx', body, HEADERS)
            answer = connection.getresponse()
            answer.read()
            code = answer.status
            retry_after = answer.getheader('Retry-After')
        except Exception as e:  # a reset, a broken pipe, a close without an answer
            with lock:
                outcomes['failed: ' + type(e).__name__] += 1
            return
        finally:
            connection.close()
        with lock:
            outcomes[code] += 1
        if code == 200:
            with lock:
                outcomes['answered'] += 1
            return
        if code not in (408, 503):
            with lock:
                outcomes['failed: HTTP %d' % code] += 1
            return
        # The program's waits: none after a first 408; the Retry-After,
        # within 1 to 4 s, after a 503 or a further 408.
        at_once = code == 408 and not not_read
        not_read = not_read or code == 408
        wait = 0 if at_once else min(max(int(retry_after or 2), 1), 4)
        if time.monotonic() + wait > give_up:
            with lock:
                outcomes['failed: gave up'] += 1
            return
        time.sleep(wait)


def run(args, program, database, number):
    outcomes = collections.Counter()
    lock = threading.Lock()
    words = itertools.count()
    with running_service(program, database) as (service, port, log):
        start = threading.Barrier(args.clients + 1)
        flood = None
        if args.flood:
            flood = Flood(port, ['127.0.0.1'], 1100, b'', args.flood)
            flood.start()
            time.sleep(5)

        def client():
            start.wait()
            for _ in range(args.requests):
                statement = COUNT
                if args.insert:
                    with lock:
                        statement = "insert into missingwords(word) values('run %d word %d')" % (number, next(words))
                ask(port, outcomes, lock, args.patience, statement)

        threading.stack_size(256 * 1024)
        clients = [threading.Thread(target=client, daemon=True) for _ in range(args.clients)]
        for c in clients:
            c.start()
        start.wait()
        began = time.monotonic()
        for c in clients:
            c.join()
        wall = time.monotonic() - began
        peak = status(service.pid)['VmHWM'] / 1024
        if flood:
            flood.stop()
    total = args.clients * args.requests
    if args.insert:
        db = sqlite3.connect(database)
        rows, words = db.execute("SELECT count(*), count(DISTINCT word) FROM missingwords WHERE word LIKE ?",
                                 ('run %d word %%' % number,)).fetchone()
        db.close()
        print('run %d: %d of %d words stored, %d more than once' % (number, words, total, rows - words))
    failures = ', '.join('%s %d' % (k[len('failed: '):], v) for k, v in sorted(outcomes.items(), key=str)
                         if str(k).startswith('failed: '))
    print('run %d: %d of %d answered 200 in %.1f s; failed: %s; met 503 %d times, 408 %d times; '
          'service peak %.1f MiB, %d lines logged' % (
              number, outcomes['answered'], total, wall, failures or 'none', outcomes[503], outcomes[408], peak,
              len(log)), flush=True)
    # One line of each kind, its figures left out.
    kinds = collections.Counter(' '.join(w for w in line.split() if not any(c.isdigit() for c in w))
                                for _, line in log)
    for kind, count in kinds.most_common(4):
        print('    logged %5d times: %s' % (count, kind))
    return outcomes['answered'] == total


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    add_program_arguments(parser)
    parser.add_argument('--clients', type=int, default=500)
    parser.add_argument('--requests', type=int, default=4)
    parser.add_argument('--runs', type=int, default=5)
    parser.add_argument('--patience', type=float, default=120, help='seconds a client tries one request')
    parser.add_argument('--insert', action='store_true', help='each request inserts a word of its own')
    parser.add_argument('--flood', type=int, default=0,
                        help='renewals a second of a silent flood from the same address (none by default)')
    args = parser.parse_args()
    program = service_program(args)
    print('%s: %d clients from 127.0.0.1 at once, %d %s each on new connections, %d runs%s' % (
        program, args.clients, args.requests, 'inserts' if args.insert else 'requests', args.runs,
        ', beside a silent flood renewed at up to %d a second' % args.flood if args.flood else ''), flush=True)
    whole = 0
    with filled_database(program, 100) as database:
        for number in range(1, args.runs + 1):
            whole += run(args, program, database, number)
    print('%d of %d runs answered every request' % (whole, args.runs))


if __name__ == '__main__':
    main()
