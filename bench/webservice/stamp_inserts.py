#!/usr/bin/python3
"""What a stamped insert costs as the stored rows grow, for one or more
service programs side by side (an older build beside this one, say). For
each program and each count of STORED, the program makes a file of its own,
which then gets STORED new words, each stamped a second of its own up to
the service's clock, and a tenth as many uploaded animations the same way
(put in directly, while the service is stopped: its triggers count them).
Each run starts the service afresh over a copy of that file, and CLIENTS
clients, each on a kept connection of its own, send INSERTS of the new-word
window's word, then INSERTS of the stroke editor's upload, then INSERTS of the
bulk upload, each upload to a character of its own: one client sends them
one after another; several share them out and send at the same moment, so
that several of the service's workers, and both of its allocator's pools,
serve them.

For each it prints the inserts' latency (median, 90th percentile), the
service's processor time and minor page faults for each (from
/proc/PID/stat) and the inserts answered a second; for the run, the
service's peak resident memory (VmHWM) and the load. Any answer other than a
"200" is counted and printed.

Each count of STORED and of CLIENTS runs ROUNDS rounds, each program once
in each, the order turned by one every round, so that no program always goes
first. At the end, for each, the median of the rounds' medians (and their
range), of the service's processor time and of its page faults, and the
largest peak.

A program may be given as NAME=PATH, which the tables then call NAME.

Pin the service and the clients to different processors: --service-cpus 4,5
--client-cpus 6,7.

Usage: stamp_inserts.py SERVICE [SERVICE ...] [--stored 0,100000,1000000]
           [--inserts 400] [--clients 1,4] [--rounds 3] [--service-cpus LIST]
           [--client-cpus LIST]
   e.g. stamp_inserts.py old=old/bin/velmora-service new=build/bin/velmora-service \\
            --stored 0,300000 --inserts 1000 --clients 1,4 --rounds 3 \\
            --service-cpus 4,5 --client-cpus 6,7
"""
import argparse
import collections
import datetime
import http.client
import multiprocessing
import os
import sqlite3
import statistics
import tempfile
import time

from slow_readers import (add_cpu_arguments, cpu_seconds, envelope, make_tables, pin_clients, running_service,
                          signed16, status)
from small_requests import copy_database

HEADERS = {'SOAPAction': '"http://tempuri.org/GetData"', 'Content-Type': 'text/xml;charset=utf-8'}
# The program's own texts of the two inserts (its ServiceStatements).
NEW_WORD = "insert into newchinese (chinese,pinyin) values('&H4E00&H4E8C','yi1 er4 %d')"
# A stroke page as the stroke editor sends it (strokes::AnimationPage).
PAGE = ("<applet CODEBASE = '.' CODE= 'Inkreel.Tavorin.class' NAME= 'Inkreel' WIDTH=320 HEIGHT=355 HSPACE=0 VSPACE=0 "
        "ALIGN=middle><param NAME ='StrokeData' VALUE ='#1PR:%d,2;'</applet>")
UPLOAD = ("update chinese set taken ='2024-05-01', madeby ='Ann', uploaded ='2024-05-01 10:11:12' ,strokes='"
          + PAGE.replace("'", "''") + "' where nummer =%d")
BULK = ("update chinese set taken ='2024-05-01',madeby ='Penwright', uploaded =getdate(),strokes='"
        + PAGE.replace("'", "''") + "' where nummer =%d")
# The characters each kind of upload fills, one an insert.
UPLOADED_FROM = 30000
BULK_FROM = -30000
KINDS = (('new word', lambda i: NEW_WORD % i),
         ('upload', lambda i: UPLOAD % (i, UPLOADED_FROM + i)),
         ('bulk upload', lambda i: BULK % (i, BULK_FROM - i)))


def fill(database, stored, inserts):
    """STORED words and a tenth as many animations, each in a second of its
    own up to now; INSERTS characters free for each kind of upload."""
    now = datetime.datetime.now().replace(microsecond=0)

    def stamp(i, count):
        return (now - datetime.timedelta(seconds=count - i)).strftime('%Y-%m-%d %H:%M:%S')
    db = sqlite3.connect(database)
    db.executemany('INSERT INTO newchinese (chinese, pinyin, datum) VALUES (?, ?, ?)',
                   (('&H4E00&H4E8C', 'stored %d' % i, stamp(i, stored)) for i in range(stored)))
    animations = stored // 10
    db.executemany('INSERT INTO chinese (chineseid, nummer, madeby, uploaded, strokes) VALUES (?, ?, ?, ?, ?)',
                   ((i + 1, signed16(i % 65536), 'pen', stamp(i, animations), PAGE % i) for i in range(animations)))
    db.executemany('INSERT INTO chinese (chineseid, nummer) VALUES (?, ?)',
                   ((animations + i + 1, UPLOADED_FROM + i) for i in range(inserts)))
    db.executemany('INSERT INTO chinese (chineseid, nummer) VALUES (?, ?)',
                   ((animations + inserts + i + 1, BULK_FROM - i) for i in range(inserts)))
    db.commit()
    db.close()


def timed_post(connection, body):
    """Sends `body` on `connection` and reads its answer whole: the seconds
    that took and the answer's status."""
    sent = time.monotonic()
    connection.request('POST', '/chatt/proceed.asmx', body, HEADERS)
    answer = connection.getresponse()
    answer.read()
    return time.monotonic() - sent, answer.status


def client(port, statement, numbers, gate, out):
    """One client: its connection made, it waits for the others, then sends
    the statement for each of `numbers`, one after another; sends back its
    latencies and its answers' statuses."""
    connection = http.client.HTTPConnection('127.0.0.1', port, timeout=120)
    connection.connect()
    bodies = [envelope(statement(i)) for i in numbers]
    latencies = []
    answers = collections.Counter()
    gate.wait()
    for body in bodies:
        seconds, status = timed_post(connection, body)
        latencies.append(seconds)
        answers[status] += 1
    connection.close()
    out.send((latencies, answers))
    out.close()


def page_faults(pid):
    with open('/proc/%d/stat' % pid) as f:
        return int(f.read().rsplit(')', 1)[1].split()[7])


def send(port, pid, statement, inserts, clients):
    """INSERTS of `statement` shared out among CLIENTS clients at once: the
    latencies, the answers' statuses, the service's processor seconds and
    minor page faults, and the wall seconds."""
    forked = multiprocessing.get_context('fork')
    gate = forked.Barrier(clients + 1)
    processes, pipes = [], []
    for c in range(clients):
        receive, out = forked.Pipe(duplex=False)
        process = forked.Process(target=client, args=(port, statement, range(c, inserts, clients), gate, out))
        process.start()
        out.close()
        processes.append(process)
        pipes.append(receive)
    gate.wait()
    cpu = cpu_seconds(pid)
    faults = page_faults(pid)
    began = time.monotonic()
    latencies, answers = [], collections.Counter()
    for receive in pipes:
        these, statuses = receive.recv()
        latencies += these
        answers.update(statuses)
    wall = time.monotonic() - began
    cpu = cpu_seconds(pid) - cpu
    faults = page_faults(pid) - faults
    for process in processes:
        process.join()
    return sorted(latencies), answers, cpu, faults, wall


def run(name, program, template, inserts, clients, service_cpus):
    """One run over a copy of `template`: for each kind, its median, 90th
    percentile, service CPU (in ms each), page faults each and inserts a
    second; the run's peak
    resident memory in MiB, the load and the answers other than a 200."""
    with tempfile.TemporaryDirectory() as folder:
        database = os.path.join(folder, 'central.db')
        copy_database(template, database)
        figures = {}
        answers = collections.Counter()
        with running_service(program, database, cpus=service_cpus) as (service, port, log):
            for kind, statement in KINDS:
                latencies, statuses, cpu, faults, wall = send(port, service.pid, statement, inserts, clients)
                answers.update(statuses)
                figures[kind] = (statistics.median(latencies) * 1000, latencies[int(len(latencies) * 0.9)] * 1000,
                                 cpu * 1000 / inserts, faults / inserts, inserts / wall)
            peak = status(service.pid)['VmHWM'] / 1024
    return figures, peak, os.getloadavg()[0], {k: v for k, v in answers.items() if k != 200}


def named(text):
    name, equals, path = text.partition('=')
    return (name, path) if equals and '/' not in name else (text, text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('programs', nargs='+', type=named)
    parser.add_argument('--stored', default='0,100000,1000000',
                        type=lambda s: [int(n) for n in s.split(',')])
    parser.add_argument('--inserts', type=int, default=400)
    parser.add_argument('--clients', default='1', type=lambda s: [int(n) for n in s.split(',')],
                        help='clients at once, one count or several (1,4)')
    parser.add_argument('--rounds', type=int, default=1)
    add_cpu_arguments(parser)
    args = parser.parse_args()
    pin_clients(args)
    print('services on processors %s, clients on %s; load %.1f'
          % (sorted(args.service_cpus) if args.service_cpus else 'any',
             sorted(args.client_cpus) if args.client_cpus else 'any', os.getloadavg()[0]), flush=True)
    names = list(dict.fromkeys(name for name, _ in args.programs))
    results = collections.defaultdict(list)
    loads = []
    with tempfile.TemporaryDirectory() as folder:
        for stored in args.stored:
            templates = {}
            for name, program in args.programs:
                if program not in templates:
                    templates[program] = os.path.join(folder, '%d.db' % len(templates))
                    began = time.monotonic()
                    make_tables(program, templates[program])
                    fill(templates[program], stored, args.inserts)
                    print('%s: %d words and %d animations stored (filled in %.0f s)'
                          % (name, stored, stored // 10, time.monotonic() - began), flush=True)
            for clients in args.clients:
                for r in range(args.rounds):
                    shift = r % len(args.programs)
                    for name, program in args.programs[shift:] + args.programs[:shift]:
                        figures, peak, load, others = run(name, program, templates[program], args.inserts, clients,
                                                          args.service_cpus)
                        results[stored, clients, name].append((figures, peak))
                        loads.append(load)
                        kinds = '; '.join('%s median %.2f ms, 90%% %.2f ms, service CPU %.2f ms and %.1f page '
                                          'faults each, %.0f a second' % ((kind,) + figures[kind])
                                          for kind, _ in KINDS)
                        print('round %d, %d stored, %d client%s, %s: %s; peak %.1f MiB, load %.1f%s'
                              % (r + 1, stored, clients, 's' if clients > 1 else '', name, kinds, peak, load,
                                 '; other answers: %s' % others if others else ''), flush=True)
            for template in templates.values():
                os.remove(template)
    print('\nload %.1f to %.1f (the system\'s average over a minute, after each run)' % (min(loads), max(loads)))
    print('medians of the rounds\' medians in ms (their range), the service\'s CPU in ms and its page faults '
          'each (medians), and the largest peak resident memory')
    for stored in args.stored:
        for clients in args.clients:
            print('%d stored, %d client%s:' % (stored, clients, 's' if clients > 1 else ''))
            for name in names:
                rounds = results[stored, clients, name]
                cells = []
                for kind, _ in KINDS:
                    medians = [figures[kind][0] for figures, _ in rounds]
                    cells.append('%s %.2f (%.2f-%.2f), CPU %.2f, %.1f faults' % (
                        kind, statistics.median(medians), min(medians), max(medians),
                        statistics.median(figures[kind][2] for figures, _ in rounds),
                        statistics.median(figures[kind][3] for figures, _ in rounds)))
                print('  %-12s %s; peak %.1f MiB (%d round%s)' % (name, '; '.join(cells), max(
                    peak for _, peak in rounds), len(rounds), 's' if len(rounds) > 1 else ''))


if __name__ == '__main__':
    main()
