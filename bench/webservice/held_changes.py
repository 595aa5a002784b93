#!/usr/bin/python3
"""What one contributor's large changes cost the changes of others, for one
or more service programs side by side (an older build beside this one, say).
Each program gets a file of its own with CHARACTERS characters. One client
sends the new-word window's insert INSERTS times, one after another on a
kept connection, first alone, then while another client sends bulk uploads
(the "Form1" window's statement) whose date (`taken`) is TAKEN characters
of letters, or of quotes, as fast as they are answered.

For each it prints the honest inserts' latency (median, 90th percentile,
most) and the bulk uploads' own answers: how many, their median time, and
their statuses (200 stored, 500 refused).

Pin the service and the clients to different processors: --service-cpus 4,5
--client-cpus 6,7.

Usage: held_changes.py SERVICE [SERVICE ...] [--taken 250000] [--inserts 400]
           [--characters 2000] [--service-cpus LIST] [--client-cpus LIST]
"""
import argparse
import collections
import http.client
import os
import sqlite3
import statistics
import tempfile
import threading
import time

from slow_readers import add_cpu_arguments, envelope, make_tables, pin_clients, running_service
from stamp_inserts import NEW_WORD, PAGE, timed_post

BULK = "update chinese set taken ='%s',madeby ='Penwright', uploaded =getdate(),strokes='%s' where nummer =%d"


def fill(database, characters):
    db = sqlite3.connect(database)
    db.executemany('INSERT INTO chinese (chineseid, nummer) VALUES (?, ?)',
                   ((i + 1, 30000 + i) for i in range(characters)))
    db.commit()
    db.close()


def inserts(port, count):
    connection = http.client.HTTPConnection('127.0.0.1', port, timeout=120)
    latencies = []
    for i in range(count):
        latencies.append(timed_post(connection, envelope(NEW_WORD % i))[0])
    connection.close()
    latencies.sort()
    return 'median %.2f ms, 90%% %.2f ms, most %.2f ms' % (
        statistics.median(latencies) * 1000, latencies[int(len(latencies) * 0.9)] * 1000, latencies[-1] * 1000)


def bulk_uploads(port, taken, characters, stop, answers, times):
    connection = http.client.HTTPConnection('127.0.0.1', port, timeout=120)
    i = 0
    while not stop.is_set():
        seconds, status = timed_post(connection, envelope(BULK % (taken, PAGE.replace("'", "''") % i,
                                                                 30000 + i % characters)))
        times.append(seconds)
        answers[status] += 1
        i += 1
    connection.close()


def run(program, args):
    with tempfile.TemporaryDirectory() as folder:
        database = os.path.join(folder, 'central.db')
        make_tables(program, database)
        fill(database, args.characters)
        with running_service(program, database, cpus=args.service_cpus) as (service, port, log):
            results = ['alone: ' + inserts(port, args.inserts)]
            for kind, taken in (('letters', 'x' * args.taken), ('quotes', '"' * args.taken)):
                stop = threading.Event()
                answers = collections.Counter()
                times = []
                writer = threading.Thread(target=bulk_uploads,
                                          args=(port, taken, args.characters, stop, answers, times))
                writer.start()
                while not times:
                    time.sleep(0.01)
                beside = inserts(port, args.inserts)
                stop.set()
                writer.join()
                results.append('beside %d bulk uploads of %s (%s, each answered in a median %.1f ms): %s'
                               % (len(times), kind, ', '.join('%d: %d' % kv for kv in sorted(answers.items())),
                                  statistics.median(times) * 1000, beside))
    print('%s, a taken of %d characters:\n  %s' % (program, args.taken, '\n  '.join(results)), flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('programs', nargs='+')
    parser.add_argument('--taken', type=int, default=250000)
    parser.add_argument('--inserts', type=int, default=400)
    parser.add_argument('--characters', type=int, default=2000)
    add_cpu_arguments(parser)
    args = parser.parse_args()
    pin_clients(args)
    for program in args.programs:
        run(program, args)


if __name__ == '__main__':
    main()
