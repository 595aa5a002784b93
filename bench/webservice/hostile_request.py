#!/usr/bin/python3
"""Measures what a request of 244 KB costs velmora-service, run as a program
on loopback over a fresh database, and whether the next request is served at
once. For each service program given, and for each of these, in a service
started afresh:

  plain      select_sql holding 244,000 letters (a plain request of that size)
  doctype    the comment "<!---><a b='-->", a document type written with
             double quotes only whose parameter entity (an entity of 4,000
             characters) is referred to 80,000 times, the comment "<!--'-->",
             then an envelope asking for the missing words
  3 doctype  three of those at once

it prints the status and the time to the answer of each, the time of a small
request sent on another connection as soon as the large ones are out, the
service's peak resident memory (VmHWM) at its start and at the end, and the
CPU time it spent.

Usage: hostile_request.py SERVICE [SERVICE ...]
   e.g. hostile_request.py ../old-build/bin/velmora-service build/bin/velmora-service
   (an older build of the service beside this one, to compare)
"""
import os
import socket
import sys
import tempfile
import threading
import time

from slow_readers import cpu_seconds, running_service, status

HEAD = (b'<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body>'
        b'<GetData xmlns="http://tempuri.org/"><select_sql>')
TAIL = b'</select_sql></GetData></soap:Body></soap:Envelope>'


def document_type():
    value = b'A' * 4000
    return (b'<!DOCTYPE soap:Envelope [<!ENTITY % p "<!ENTITY e &#34;' + value + b'&#34;>">'
            + b'%p;' * 80000 + b']>')


PLAIN = HEAD + b'a' * 244000 + TAIL
HOSTILE = b"<!---><a b='-->" + document_type() + b"<!--'-->" + HEAD + b'SELECT * from missingwords' + TAIL
SMALL = HEAD + b'SELECT * from missingwords' + TAIL


def post(body):
    return (b'POST /chatt/proceed.asmx HTTP/1.1\r\nHost: 127.0.0.1\r\n'
            b'SOAPAction: "http://tempuri.org/GetData"\r\nContent-Type: text/xml;charset=utf-8\r\n'
            b'Content-Length: ' + str(len(body)).encode() + b'\r\nConnection: close\r\n\r\n' + body)


def exchange(port, body, result, key, sent=None):
    """Sends one request and reads its answer to the close: its status line
    and the seconds from the first byte sent to the last byte read."""
    s = socket.create_connection(('127.0.0.1', port))
    s.settimeout(120)
    start = time.monotonic()
    s.sendall(post(body))
    if sent:
        sent.set()
    answer = b''
    try:
        while True:
            piece = s.recv(65536)
            if not piece:
                break
            answer += piece
    except socket.timeout:
        pass
    s.close()
    result[key] = (answer.split(b'\r\n', 1)[0].decode(errors='replace'), time.monotonic() - start)


def scenario(service, name, bodies):
    with tempfile.TemporaryDirectory() as folder, \
            running_service(service, os.path.join(folder, 'central.db')) as (program, port, _):
        start_hwm = status(program.pid)['VmHWM']
        start_cpu = cpu_seconds(program.pid)
        results = {}
        threads = []
        events = []
        for i, body in enumerate(bodies):
            sent = threading.Event()
            events.append(sent)
            t = threading.Thread(target=exchange, args=(port, body, results, i, sent))
            t.start()
            threads.append(t)
        for sent in events:
            sent.wait()
        exchange(port, SMALL, results, 'next')
        for t in threads:
            t.join()
        peak = status(program.pid)['VmHWM']
        cpu = cpu_seconds(program.pid) - start_cpu
    answers = ', '.join('%s in %.3f s' % (results[i][0][9:12], results[i][1]) for i in range(len(bodies)))
    print('  %-10s %7.1f KB  %s; next request: %s in %.3f s; VmHWM %d -> %d MB; CPU %.2f s'
          % (name, len(bodies[0]) / 1000, answers, results['next'][0][9:12], results['next'][1],
             start_hwm // 1024, peak // 1024, cpu))


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    for service in sys.argv[1:]:
        print(service)
        scenario(service, 'plain', [PLAIN])
        scenario(service, 'doctype', [HOSTILE])
        scenario(service, '3 doctype', [HOSTILE] * 3)
    return 0


if __name__ == '__main__':
    sys.exit(main())
