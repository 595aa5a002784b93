#!/usr/bin/python3
"""What a script's floods of connections leave another address of
velmora-service, and what they cost the service. Each flood runs against a
fresh start of the service program (BUILD_DIR/bin/velmora-service, its
shipped limits, or --program), and a request from another address (the
animation count, on a connection of its own) is tried at a steady pace
meanwhile: for each try it prints the status line (or how the connection
ended) and the time to it, with the service's resident memory (VmRSS, and
its peak VmHWM) and its open files at that moment.

The floods, as a script would run them, each connection the service closes
opened anew at once, up to a rate:

  silent     from 127.0.0.1, CONNECTIONS (1,100) that never send a byte,
             renewed at up to RATE (130) a second; 20 tries, a second apart
  half       from 127.0.0.1, 300 that send half a header, renewed at up to
             30 a second; 20 tries, a second apart
  body       from 127.0.0.2 to .5, 64 each that announce a body of 256 KiB
             and send one byte of it every 25 s, renewed at up to 30 a
             second; 45 tries, two seconds apart
  downloads  from 127.0.0.1, 200 full downloads (ANIMATIONS of 1.3 KB each)
             that are never read, renewed at up to 30 a second; 20 tries, a
             second apart
  addresses  from ADDRESSES (13) addresses, 127.0.1.1 on, each ADDRESS_RATE
             (40) new connections a second that send nothing, each held open
             HOLD (15) seconds whatever the service does with it (one it
             closes is not opened anew); 40 tries, a second apart
  classmates the silent flood, and in place of the other address,
             classmates from the flood's own address, each asking as the
             program does (at once after a first 408, after a 503 once its
             Retry-After has passed) on a connection of its own: CLASSMATES
             (12,30,54): the first so many one after another, each further
             number that many at once; for each, the tries and the seconds
             until it was answered
  cut        from 127.0.0.1, 4 full downloads of 40,000 animations (some 56
             MB), each read as fast as it comes and cut at the service's
             48 MiB bound, renewed at up to 30 a second; 20 tries, a second
             apart (over a database of its own)

The other address is 127.0.0.9. Loopback addresses other than 127.0.0.1 are
this machine too (Linux); the service tells them apart as it would schools.
At the end of each it prints what the service logged (standard error):
lines, bytes, and bytes a minute since the flood began; --seconds keeps each
flood up longer, to see the lines the service writes once a minute.

Usage: connection_floods.py BUILD_DIR [--program PATH] [--floods silent,half,body,downloads,cut]
           [--connections 1100] [--rate 130] [--animations 4000] [--seconds 0]
           [--addresses 13] [--address-rate 40] [--hold 15] [--classmates 12,30,54]
"""
import argparse
import collections
import http.client
import select
import socket
import threading
import time

from slow_readers import (COUNT, DOWNLOAD, add_program_arguments, envelope, filled_database, post,
                          running_service, service_program, status)

PROBE = '127.0.0.9'
HALF_HEADER = b'POST /chatt/proceed.asmx HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: '
BODY_HEADER = (b'POST /chatt/proceed.asmx HTTP/1.1\r\nHost: 127.0.0.1\r\nSOAPAction: "http://tempuri.org/GetData"\r\n'
               b'Content-Type: text/xml;charset=utf-8\r\nContent-Length: 262144\r\n\r\n<soap:Envelope')


class Flood(threading.Thread):
    """Keeps `per_address` connections open from each source address, each
    sending `opening` once connected and `trickle` every `every` seconds; one
    the service answers or closes is closed here and opened anew, at most
    `rate` a second in all. With `reads`, what the service sends is read as
    it comes, and a connection is opened anew once the service closes it."""

    def __init__(self, port, sources, per_address, opening, rate, trickle=b'', every=0, reads=False):
        super().__init__(daemon=True)
        self.reads = reads
        self.port = port
        self.slots = [(source, i) for source in sources for i in range(per_address)]
        self.opening = opening
        self.rate = rate
        self.trickle = trickle
        self.every = every
        self.sockets = {}
        self.opened = 0
        self.failed = 0
        self.stopping = False

    def open(self, slot):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.settimeout(1)
        try:
            s.bind((slot[0], 0))
            s.connect(('127.0.0.1', self.port))
            if self.opening:
                s.sendall(self.opening)
        except OSError:
            s.close()
            self.failed += 1
            return
        s.setblocking(False)
        self.sockets[slot] = s
        self.opened += 1

    def run(self):
        poller = select.poll()
        allowance = 0.0
        last = trickled = time.monotonic()
        waiting = list(self.slots)
        while not self.stopping:
            now = time.monotonic()
            allowance = min(allowance + (now - last) * self.rate, self.rate)
            last = now
            while waiting and allowance >= 1:
                slot = waiting.pop(0)
                self.open(slot)
                allowance -= 1
                if slot in self.sockets:
                    # Its end, not what is sent on it: a download's answer
                    # waits unread, unless it is read.
                    poller.register(self.sockets[slot], select.POLLRDHUP | (select.POLLIN if self.reads else 0))
                else:
                    waiting.append(slot)
            if self.trickle and now - trickled >= self.every:
                trickled = now
                for s in self.sockets.values():
                    try:
                        s.send(self.trickle)
                    except OSError:
                        pass
            by_fd = {s.fileno(): slot for slot, s in self.sockets.items()}
            for fd, _ in poller.poll(20):
                slot = by_fd.get(fd)
                if slot is None or (self.reads and self.drain(self.sockets[slot])):
                    continue
                poller.unregister(fd)
                self.sockets.pop(slot).close()
                waiting.append(slot)
        for s in self.sockets.values():
            s.close()

    @staticmethod
    def drain(s):
        """Reads what has come: whether the connection is still open."""
        try:
            while True:
                if not s.recv(1 << 20):
                    return False
        except BlockingIOError:
            return True
        except OSError:
            return False

    def stop(self):
        self.stopping = True
        self.join()


class HeldFlood(threading.Thread):
    """From each source address `rate` new connections a second that send
    nothing, each closed here `hold` seconds after it was opened, whatever
    the service did with it meanwhile."""

    def __init__(self, port, sources, rate, hold):
        super().__init__(daemon=True)
        self.port = port
        self.sources = sources
        self.rate = rate
        self.hold = hold
        self.held = collections.deque()
        self.opened = 0
        self.failed = 0
        self.stopping = False

    def run(self):
        began = time.monotonic()
        rounds = 0
        while not self.stopping:
            now = time.monotonic()
            due = int((now - began) * self.rate)
            for _ in range(rounds, due):
                for source in self.sources:
                    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
                    s.setblocking(False)
                    try:
                        s.bind((source, 0))
                        s.connect_ex(('127.0.0.1', self.port))
                    except OSError:
                        s.close()
                        self.failed += 1
                        continue
                    self.held.append((now, s))
                    self.opened += 1
            rounds = max(rounds, due)
            while self.held and now - self.held[0][0] > self.hold:
                self.held.popleft()[1].close()
            time.sleep(0.01)
        for _, s in self.held:
            s.close()

    def stop(self):
        self.stopping = True
        self.join()


def ask(port):
    """The count from the other address: its status line, or how it ended,
    and the milliseconds to it."""
    start = time.monotonic()
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.settimeout(10)
    head = b''
    try:
        s.bind((PROBE, 0))
        s.connect(('127.0.0.1', port))
        s.sendall(post(COUNT, close=True))
        while b'\r\n' not in head:
            data = s.recv(4096)
            if not data:
                break
            head += data
        line = head.split(b'\r\n', 1)[0].decode(errors='replace') or 'closed, nothing sent'
    except ConnectionResetError:
        line = 'reset'
    except socket.timeout:
        line = 'nothing within 10 s'
    except OSError as e:
        line = 'failed: %s' % e
    finally:
        s.close()
    return line, 1000 * (time.monotonic() - start)


def service_text(pid):
    s = status(pid)
    return 'RSS %5.1f MiB, peak %5.1f MiB, %4d open files' % (s['VmRSS'] / 1024, s['VmHWM'] / 1024, s['files'])


# Enough animations for a download past the service's 48 MiB bound.
CUT_ANIMATIONS = 40000


def classmate(port):
    """The count from the flood's own address, asked as the program does: the
    tries, the seconds until it was answered, and how it ended (200, or how
    it failed)."""
    body = envelope(COUNT)
    headers = {'SOAPAction': '"http://tempuri.org/GetData"', 'Content-Type': 'text/xml;charset=utf-8'}
    began = time.monotonic()
    not_read = False
    for tries in range(1, 1000):
        connection = http.client.HTTPConnection('127.0.0.1', port, timeout=60, source_address=('127.0.0.1', 0))
        try:
            connection.request('POST', '/chatt/proceed.asmx', body, headers)
            answer = connection.getresponse()
            answer.read()
            code, retry_after = answer.status, answer.getheader('Retry-After')
        except Exception as e:  # a reset, a broken pipe, a close without an answer
            return tries, time.monotonic() - began, type(e).__name__
        finally:
            connection.close()
        if code == 200 or code not in (408, 503) or time.monotonic() - began > 120:
            return tries, time.monotonic() - began, str(code)
        at_once = code == 408 and not not_read
        not_read = not_read or code == 408
        time.sleep(0 if at_once else min(max(int(retry_after or 2), 1), 4))
    return tries, time.monotonic() - began, 'gave up'


def classmates(port, numbers):
    """The first of `numbers` classmates one after another, then each further
    number of them at once; a line for each group."""
    for group, number in enumerate(numbers):
        results = []
        if group == 0:
            for _ in range(number):
                results.append(classmate(port))
        else:
            lock = threading.Lock()
            start = threading.Barrier(number)

            def one():
                start.wait()
                r = classmate(port)
                with lock:
                    results.append(r)

            threads = [threading.Thread(target=one, daemon=True) for _ in range(number)]
            for t in threads:
                t.start()
            for t in threads:
                t.join()
        answered = [r for r in results if r[2] == '200']
        print('  %d classmates %s: %d answered 200, %d at the first try; the worst after %.1f s and %d tries%s' % (
            number, 'one after another' if group == 0 else 'at once', len(answered),
            sum(1 for r in answered if r[0] == 1), max(r[1] for r in results), max(r[0] for r in results),
            ''.join('; %s %d' % (k, v) for k, v in collections.Counter(r[2] for r in results if r[2] != '200')
                    .items())), flush=True)


FLOODS = {
    # name: (what, sources, connections, opening, rate, trickle, every, tries, between[, reads])
    'silent': ('{connections} connections from 127.0.0.1 that never send a byte', ['127.0.0.1'], None, b'', None,
               b'', 0, 20, 1.0),
    'half': ('300 connections from 127.0.0.1 that send half a header', ['127.0.0.1'], 300, HALF_HEADER, 30, b'', 0,
             20, 1.0),
    'body': ('64 connections from each of 127.0.0.2 to .5 that announce 256 KiB and send a byte every 25 s',
             ['127.0.0.2', '127.0.0.3', '127.0.0.4', '127.0.0.5'], 64, BODY_HEADER, 30, b' ', 25, 45, 2.0),
    'downloads': ('200 full downloads from 127.0.0.1 that are never read', ['127.0.0.1'], 200, post(DOWNLOAD), 30,
                  b'', 0, 20, 1.0),
    'cut': ('4 full downloads from 127.0.0.1 past the 48 MiB bound, each read to its cut', ['127.0.0.1'], 4,
            post(DOWNLOAD), 30, b'', 0, 20, 1.0, True),
}


def run_flood(name, args, program, database):
    held = name == 'addresses'
    if held:
        what = '{n} addresses, 127.0.1.1 on, each opening {r} connections a second that send nothing, held {h} s'
        what = what.format(n=args.addresses, r=args.address_rate, h=args.hold)
        tries, between = 40, 1.0
    else:
        what, sources, connections, opening, rate, trickle, every, tries, between, *reads = FLOODS[
            'silent' if name == 'classmates' else name]
        connections = connections or args.connections
        rate = rate or args.rate
        what = '%s, renewed at up to %d a second' % (what.format(connections=connections), rate)
    with running_service(program, database) as (service, port, log):
        print('\n%s: %s; service on port %d' % (name, what, port))
        print('  idle:          %s' % service_text(service.pid), flush=True)
        if held:
            flood = HeldFlood(port, ['127.0.1.%d' % (a + 1) for a in range(args.addresses)], args.address_rate,
                              args.hold)
        else:
            flood = Flood(port, sources, connections, opening, rate, trickle, every, bool(reads))
        flooding = time.monotonic()
        flood.start()
        # The flood opens its connections first, as fast as its rate lets it.
        time.sleep(args.hold if held else min(len(flood.slots) / rate, 10))
        print('  flooding:      %s' % service_text(service.pid), flush=True)
        if name == 'classmates':
            classmates(port, [int(n) for n in args.classmates.split(',')])
            print('  at the end:    %s' % service_text(service.pid), flush=True)
            flood.stop()
            return
        results = []
        began = time.monotonic()
        # Longer runs, to see what the service logs a minute on.
        tries = max(tries, int(args.seconds / between))
        for i in range(tries):
            line, ms = ask(port)
            results.append((line, ms))
            print('  try %2d at %5.1f s: %-40s %8.1f ms   service: %s; flood: %d open, %d opened' % (
                i + 1, time.monotonic() - began, line, ms, service_text(service.pid),
                len(flood.held if held else flood.sockets), flood.opened), flush=True)
            time.sleep(max(0.0, between - ms / 1000))
        flood.stop()
        answered = [ms for line, ms in results if line.startswith('HTTP/1.1 200')]
        print('  another address: %d of %d tries answered 200%s; %d told 503, %d else (%s)' % (
            len(answered), len(results),
            ', in %.1f ms at most' % max(answered) if answered else '',
            sum(1 for line, _ in results if line.startswith('HTTP/1.1 503')),
            sum(1 for line, _ in results if not line.startswith(('HTTP/1.1 200', 'HTTP/1.1 503'))),
            ', '.join('%s %d' % kv for kv in collections.Counter(
                line for line, _ in results if not line.startswith(('HTTP/1.1 200', 'HTTP/1.1 503'))).items())
            or 'none'))
        lasted = time.monotonic() - flooding
        logged = sum(len(line.encode()) + 1 for _, line in log)
        print('  at the end:    %s; the service logged %d lines, %d bytes (%.0f bytes a minute over %.0f s)' % (
            service_text(service.pid), len(log), logged, logged * 60 / lasted, lasted))
        # One line of each kind, the peer's port and the figures left out.
        kinds = {}
        for _, line in log:
            kinds.setdefault(' '.join(w for w in line.split() if not any(c.isdigit() for c in w)), line.strip())
        for line in list(kinds.values())[:6]:
            print('    ' + line[:160])


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    add_program_arguments(parser)
    parser.add_argument('--floods', default='silent,half,body,downloads')
    parser.add_argument('--connections', type=int, default=1100, help='connections of the silent flood')
    parser.add_argument('--rate', type=int, default=130, help='renewals a second of the silent flood')
    parser.add_argument('--animations', type=int, default=4000)
    parser.add_argument('--seconds', type=float, default=0,
                        help='keep each flood up for at least this long (default: its own tries)')
    parser.add_argument('--addresses', type=int, default=13, help='addresses of the held flood')
    parser.add_argument('--address-rate', type=int, default=40, help='new connections a second from each')
    parser.add_argument('--hold', type=float, default=15, help='seconds each of the held flood stays open')
    parser.add_argument('--classmates', default='12,30,54',
                        help='classmates one after another, then each further number at once')
    args = parser.parse_args()
    program = service_program(args)
    floods = args.floods.split(',')
    with filled_database(program, args.animations) as database:
        print('velmora-service: %s, over %d animations' % (program, args.animations))
        for name in floods:
            if name != 'cut':
                run_flood(name, args, program, database)
    if 'cut' in floods:
        with filled_database(program, CUT_ANIMATIONS) as database:
            print('\nover %d animations:' % CUT_ANIMATIONS)
            run_flood('cut', args, program, database)


if __name__ == '__main__':
    main()
