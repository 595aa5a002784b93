#!/usr/bin/python3
"""Honest inserts beside scripts that add long missing words, for one or more
service programs side by side (an older build beside this one, say). Each
program serves a file of its own made by MADE_BY (the program itself unless
given: give an older build for a file made before the service found a
waiting word by its index, which the service then adds at its start),
already holding WAITING long missing words (put in directly). SCRIPTS
scripts then each add long missing words of WORD_KB KiB, every one new, one
after another on a kept connection, for SECONDS, while one honest client
inserts a short missing word, then a new word, every 0.2 s on a kept
connection of its own.

For each program it prints the honest inserts' latency (median, 90th
percentile, worst), how many the scripts added, and the service's processor
time over the run (in % of one core, from /proc/PID/stat). Any answer other
than a "200" is counted and printed.

Pin the services and the clients to different processors, so that the
scripts' own work never competes with what is measured: --service-cpus 4,5
--client-cpus 6,7.

Usage: missing_word_scripts.py SERVICE [SERVICE ...] [--made-by PROGRAM]
           [--waiting 400] [--scripts 4] [--word-kb 200] [--seconds 20]
           [--service-cpus LIST] [--client-cpus LIST]
   e.g. missing_word_scripts.py old/bin/velmora-service build/bin/velmora-service \\
            --made-by old/bin/velmora-service --service-cpus 4,5 --client-cpus 6,7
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

HEADERS = {'SOAPAction': '"http://tempuri.org/GetData"', 'Content-Type': 'text/xml;charset=utf-8'}
# The program's own texts of the two inserts (its ServiceStatements).
MISSING = "insert into missingwords(word) values('%s')"
NEW_WORD = "insert into newchinese (chinese,pinyin) values('&H4E00&H4E8C','yi1 er4 %d')"


def cpu_ticks(pid):
    with open('/proc/%d/stat' % pid) as f:
        fields = f.read().rpartition(')')[2].split()
    return int(fields[11]) + int(fields[12])  # utime and stime


def sender(port):
    connection = http.client.HTTPConnection('127.0.0.1', port, timeout=120)

    def send(statement, answers):
        connection.request('POST', '/chatt/proceed.asmx', envelope(statement), HEADERS)
        answer = connection.getresponse()
        answer.read()
        answers[answer.status] += 1
    return send


def run(program, made_by, waiting, scripts, word_kb, seconds, service_cpus):
    with tempfile.TemporaryDirectory() as folder:
        database = os.path.join(folder, 'central.db')
        make_tables(made_by or program, database)
        db = sqlite3.connect(database)
        filler = 'w' * (word_kb * 1024)
        db.executemany('INSERT INTO missingwords (word) VALUES (?)',
                       (('waiting %d %s' % (i, filler),) for i in range(waiting)))
        db.commit()
        db.close()
        with running_service(program, database, cpus=service_cpus) as (service, port, log):
            stop = threading.Event()
            answers = collections.Counter()
            added = [0]
            lock = threading.Lock()

            def script(number):
                send = sender(port)
                mine = collections.Counter()
                i = 0
                while not stop.is_set():
                    send(MISSING % ('script %d word %d %s' % (number, i, filler)), mine)
                    i += 1
                with lock:
                    answers.update(mine)
                    added[0] += mine[200]

            latencies = []
            honest = collections.Counter()

            def client():
                send = sender(port)
                i = 0
                while not stop.is_set():
                    for statement in (MISSING % ('honest word %d' % i), NEW_WORD % i):
                        began = time.monotonic()
                        send(statement, honest)
                        latencies.append(time.monotonic() - began)
                    i += 1
                    stop.wait(0.2)

            threads = [threading.Thread(target=script, args=(n,)) for n in range(scripts)]
            threads.append(threading.Thread(target=client))
            ticks = cpu_ticks(service.pid)
            began = time.monotonic()
            for t in threads:
                t.start()
            time.sleep(seconds)
            stop.set()
            for t in threads:
                t.join()
            wall = time.monotonic() - began
            cpu = (cpu_ticks(service.pid) - ticks) / os.sysconf('SC_CLK_TCK') / wall * 100
    latencies.sort()
    others = {k: v for k, v in (answers + honest).items() if k != 200}
    print('%s on a file made by %s:' % (program, made_by or 'itself'))
    print('  honest inserts: %d, latency median %.1f ms, 90%% %.1f ms, worst %.1f ms'
          % (len(latencies), statistics.median(latencies) * 1000, latencies[int(len(latencies) * 0.9)] * 1000,
             latencies[-1] * 1000))
    print('  scripts added %d long missing words (%d waiting before); service %.0f %% of a core%s'
          % (added[0], waiting, cpu, '; other answers: %s' % others if others else ''), flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('programs', nargs='+')
    parser.add_argument('--made-by')
    parser.add_argument('--waiting', type=int, default=400)
    parser.add_argument('--scripts', type=int, default=4)
    parser.add_argument('--word-kb', type=int, default=200)
    parser.add_argument('--seconds', type=float, default=20)
    add_cpu_arguments(parser)
    args = parser.parse_args()
    pin_clients(args)
    for program in args.programs:
        run(program, args.made_by, args.waiting, args.scripts, args.word_kb, args.seconds, args.service_cpus)


if __name__ == '__main__':
    main()
