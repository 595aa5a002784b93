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

For each run it prints how many requests were answered 200, the failures by
kind, the 503s and 408s met on the way, the wall time, the service's peak
resident memory and the lines it logged, with the most frequent kinds. Every run stops by itself.

Usage: burst_clients.py BUILD_DIR [--program PATH] [--clients 500] [--requests 4]
           [--runs 5] [--patience 120]
"""
import argparse
import collections
import http.client
import threading
import time

from slow_readers import COUNT, add_program_arguments, envelope, filled_database, running_service, \
    service_program, status

HEADERS = {'SOAPAction': '"http://tempuri.org/GetData"', 'Content-Type': 'text/xml;charset=utf-8'}


def ask(port, outcomes, lock, patience):
    """One request, asked again as the program does until it is answered or
    fails: its outcome is counted in `outcomes`."""
    body = envelope(COUNT)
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
    with running_service(program, database) as (service, port, log):
        start = threading.Barrier(args.clients + 1)

        def client():
            start.wait()
            for _ in range(args.requests):
                ask(port, outcomes, lock, args.patience)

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
    total = args.clients * args.requests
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
    args = parser.parse_args()
    program = service_program(args)
    print('%s: %d clients from 127.0.0.1 at once, %d requests each on new connections, %d runs' % (
        program, args.clients, args.requests, args.runs), flush=True)
    whole = 0
    with filled_database(program, 100) as database:
        for number in range(1, args.runs + 1):
            whole += run(args, program, database, number)
    print('%d of %d runs answered every request' % (whole, args.runs))


if __name__ == '__main__':
    main()
