#!/usr/bin/python3
"""What a stamped insert costs as the stored rows grow, for one or more
service programs side by side (an older build beside this one, say). For
each program and each count of STORED, the program makes a file of its own,
which then gets STORED new words, each stamped a second of its own up to
the service's clock, and a tenth as many uploaded animations the same way
(put in directly, while the service is stopped: its triggers count them).
The service is then started over it, and one client sends INSERTS of the
new-word window's word, then INSERTS of the stroke editor's upload, then
INSERTS of the bulk upload, each upload to a character of its own, one after
another on a kept connection.

For each it prints the inserts' latency (median, 90th percentile) and the
service's processor time for each (from /proc/PID/stat). Any answer other
than a "200" is counted and printed.

Pin the service and the client to different processors: --service-cpus 4,5
--client-cpus 6,7.

Usage: stamp_inserts.py SERVICE [SERVICE ...] [--stored 0,100000,1000000]
           [--inserts 400] [--service-cpus LIST] [--client-cpus LIST]
   e.g. stamp_inserts.py old/bin/velmora-service build/bin/velmora-service \\
            --service-cpus 4,5 --client-cpus 6,7
"""
import argparse
import collections
import datetime
import http.client
import os
import sqlite3
import statistics
import tempfile
import time

from slow_readers import add_cpu_arguments, cpu_seconds, envelope, make_tables, pin_clients, running_service, signed16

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


def run(program, stored, inserts, service_cpus):
    with tempfile.TemporaryDirectory() as folder:
        database = os.path.join(folder, 'central.db')
        make_tables(program, database)
        began = time.monotonic()
        fill(database, stored, inserts)
        filled = time.monotonic() - began
        with running_service(program, database, cpus=service_cpus) as (service, port, log):
            connection = http.client.HTTPConnection('127.0.0.1', port, timeout=120)
            answers = collections.Counter()
            results = []
            for name, statement in (('new word', lambda i: NEW_WORD % i),
                                    ('upload', lambda i: UPLOAD % (i, UPLOADED_FROM + i)),
                                    ('bulk upload', lambda i: BULK % (i, BULK_FROM - i))):
                latencies = []
                cpu = cpu_seconds(service.pid)
                for i in range(inserts):
                    sent = time.monotonic()
                    connection.request('POST', '/chatt/proceed.asmx', envelope(statement(i)), HEADERS)
                    answer = connection.getresponse()
                    answer.read()
                    latencies.append(time.monotonic() - sent)
                    answers[answer.status] += 1
                cpu = (cpu_seconds(service.pid) - cpu) / inserts
                latencies.sort()
                results.append('%s median %.2f ms, 90%% %.2f ms, service CPU %.2f ms each'
                               % (name, statistics.median(latencies) * 1000,
                                  latencies[int(len(latencies) * 0.9)] * 1000, cpu * 1000))
            connection.close()
    others = {k: v for k, v in answers.items() if k != 200}
    print('%s, %d words and %d animations stored (filled in %.0f s): %s%s'
          % (program, stored, stored // 10, filled, '; '.join(results),
             '; other answers: %s' % others if others else ''), flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('programs', nargs='+')
    parser.add_argument('--stored', default='0,100000,1000000',
                        type=lambda s: [int(n) for n in s.split(',')])
    parser.add_argument('--inserts', type=int, default=400)
    add_cpu_arguments(parser)
    args = parser.parse_args()
    pin_clients(args)
    for stored in args.stored:
        for program in args.programs:
            run(program, stored, args.inserts, args.service_cpus)


if __name__ == '__main__':
    main()
