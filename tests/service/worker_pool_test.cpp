// The service's workers are shared fairly between the addresses that ask:
// one address takes at most its share, a newcomer goes before another
// address's waiting jobs, and one address's waiting requests never leave
// another without a place in the lines.
#include "WorkerPool.h"
#include "support/QtTestMain.h"

#include <QScopeGuard>
#include <QtTest>

#include <algorithm>
#include <condition_variable>
#include <mutex>

using service::WorkerPool;

namespace {

// Jobs that say when they start and then wait until they are let go.
class Jobs {
public:
    ~Jobs() { releaseAll(); }

    std::function<void()> job(const QString& name)
    {
        return [this, name] {
            std::unique_lock lock(m_mutex);
            m_started.append(name);
            m_changed.notify_all();
            m_changed.wait(lock, [&] { return m_all || m_released.contains(name); });
        };
    }
    void release(const QString& name)
    {
        const std::lock_guard lock(m_mutex);
        m_released.append(name);
        m_changed.notify_all();
    }
    void releaseAll()
    {
        const std::lock_guard lock(m_mutex);
        m_all = true;
        m_changed.notify_all();
    }
    QStringList started()
    {
        const std::lock_guard lock(m_mutex);
        return m_started;
    }
    // Those started, the first `together` (started at once on threads of
    // their own, in no set order) sorted.
    QStringList started(int together)
    {
        QStringList s = started();
        std::sort(s.begin(), s.begin() + std::min<qsizetype>(together, s.size()));
        return s;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    QStringList m_started;
    QStringList m_released;
    bool m_all = false;
};

const QString kA = QStringLiteral("192.0.2.1");
const QString kB = QStringLiteral("192.0.2.2");
const QString kC = QStringLiteral("192.0.2.3");

} // namespace

class TestServiceWorkerPool : public QObject {
    Q_OBJECT
private slots:
    // Three threads, two of them at most for one address: the first
    // address's third job waits though a thread is free, and another
    // address's job takes that thread at once.
    void oneAddressTakesOnlyItsShare()
    {
        Jobs jobs;
        WorkerPool pool(3, 2, 16, nullptr);
        // Whatever the outcome, the jobs end before the pool and they go.
        const auto end = qScopeGuard([&] {
            jobs.releaseAll();
            pool.stop();
        });
        for (const char* name : {"a1", "a2", "a3"})
            QVERIFY(pool.post(quint64(name[1]), kA, jobs.job(QLatin1String(name))));
        QTRY_COMPARE(jobs.started(2), (QStringList{"a1", "a2"}));
        QCOMPARE(pool.waiting(), std::size_t(1));
        QCOMPARE(pool.queued(), quint64(1));
        QVERIFY(pool.hasRoom(kB));
        QVERIFY(pool.post(100, kB, jobs.job(QStringLiteral("b1"))));
        QTRY_COMPARE(jobs.started(2), (QStringList{"a1", "a2", "b1"}));
        QCOMPARE(pool.queued(), quint64(1));
        // Once one of its own is done, the address's next job runs.
        jobs.release(QStringLiteral("a1"));
        QTRY_COMPARE(jobs.started().size(), 4);
        QCOMPARE(jobs.started().last(), QStringLiteral("a3"));
        QCOMPARE(pool.waiting(), std::size_t(0));
    }

    // Every thread taken by one address, which has more jobs waiting: the
    // jobs of other addresses that come later go first, as they have fewer
    // running, work of a request already begun in its own line too; among
    // equals the one longest in line goes first.
    void waitingJobsAreServedInTurnByAddress()
    {
        Jobs jobs;
        WorkerPool pool(2, 2, 16, nullptr);
        // Whatever the outcome, the jobs end before the pool and they go.
        const auto end = qScopeGuard([&] {
            jobs.releaseAll();
            pool.stop();
        });
        QVERIFY(pool.post(1, kA, jobs.job(QStringLiteral("a1"))));
        QVERIFY(pool.post(2, kA, jobs.job(QStringLiteral("a2"))));
        QTRY_COMPARE(jobs.started().size(), 2);
        QVERIFY(pool.post(3, kA, jobs.job(QStringLiteral("a3"))));
        QVERIFY(pool.post(4, kA, jobs.job(QStringLiteral("a4"))));
        QVERIFY(pool.resume(kC, jobs.job(QStringLiteral("c1"))));
        QVERIFY(pool.post(10, kB, jobs.job(QStringLiteral("b1"))));
        QVERIFY(pool.post(11, kB, jobs.job(QStringLiteral("b2"))));
        // Work of a request already begun is neither counted nor bounded as
        // a waiting request.
        QCOMPARE(pool.waiting(), std::size_t(4));
        QCOMPARE(pool.queued(), quint64(4));
        // a2 runs all along; each of the others is let go once it started.
        const QStringList released{"a1", "c1", "b1", "b2", "a3"};
        for (int i = 0; i < released.size(); ++i) {
            jobs.release(released[i]);
            QTRY_COMPARE(jobs.started().size(), i + 3);
        }
        QCOMPARE(jobs.started(2), (QStringList{"a1", "a2", "c1", "b1", "b2", "a3", "a4"}));
    }

    // The lines hold one request in all here; an address that has none
    // waiting still has a place, so one address's waiting requests never
    // leave another without one. A request taken back frees its place.
    void roomInTheLines()
    {
        Jobs jobs;
        WorkerPool pool(1, 1, 1, nullptr);
        // Whatever the outcome, the jobs end before the pool and they go.
        const auto end = qScopeGuard([&] {
            jobs.releaseAll();
            pool.stop();
        });
        QVERIFY(pool.hasRoom(kA));
        QVERIFY(pool.post(1, kA, jobs.job(QStringLiteral("a1"))));
        QTRY_COMPARE(jobs.started().size(), 1);
        QVERIFY(pool.hasRoom(kA)); // the line's one place
        QVERIFY(pool.post(2, kA, jobs.job(QStringLiteral("a2"))));
        QVERIFY(!pool.hasRoom(kA));
        QVERIFY(pool.hasRoom(kB));
        QVERIFY(pool.post(3, kB, jobs.job(QStringLiteral("b1"))));
        QVERIFY(!pool.hasRoom(kB));
        QVERIFY(pool.hasRoom(kC));
        // Work already begun takes no place.
        QVERIFY(pool.resume(kC, jobs.job(QStringLiteral("c1"))));
        QVERIFY(pool.hasRoom(kC));

        QVERIFY(pool.withdraw(2));
        QVERIFY(!pool.withdraw(2));
        QVERIFY(!pool.withdraw(1)); // running
        QVERIFY(pool.hasRoom(kA));
        QCOMPARE(pool.waiting(), std::size_t(1));
        jobs.releaseAll();
        QTRY_COMPARE(jobs.started(), (QStringList{"a1", "b1", "c1"}));
        pool.stop();
        QVERIFY(!pool.post(4, kA, jobs.job(QStringLiteral("a4"))));
        QVERIFY(!pool.resume(kA, jobs.job(QStringLiteral("a5"))));
    }
};

int main(int argc, char** argv)
{
    return testsupport::runQtTest<TestServiceWorkerPool>(argc, argv);
}
#include "worker_pool_test.moc"
