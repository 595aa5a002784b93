#pragma once

#include "ClosingLog.h"
#include "ConnectionTable.h"
#include "ConnectionWatchdog.h"
#include "GetDataService.h"
#include "HttpLimits.h"
#include "WorkerPool.h"

#include <QtGlobal>

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

// What each connection of the HTTP server works with, and nothing more of
// the server: the limits, the table of connections by address, the workers,
// the watchdog, the answers in progress, what the connections count and the
// log's count of the closings their clients cause.
// HttpServer holds one and hands it to every ServedConnection, so the server
// knows its connections and they know only this. Which thread touches what
// is told in ServedConnection.
namespace service {

class AnswerStream;

struct ServingContext {
    ServingContext(const GetDataService& answers, HttpLimits bounds);
    ServingContext(const ServingContext&) = delete;
    ServingContext& operator=(const ServingContext&) = delete;

    // An answer in progress, kept so that stopping can end it, until its
    // request ends.
    void keepStream(quint64 key, const std::shared_ptr<AnswerStream>& stream);
    void dropStream(quint64 key);
    std::vector<std::shared_ptr<AnswerStream>> streams();

    const GetDataService& service;
    const HttpLimits limits;
    // Declared before all that counts in it: it writes what is left last.
    ClosingLog closings;
    WorkerPool workers;
    // Declared after the workers, whom its actions reach: it stops first.
    ConnectionWatchdog watchdog;
    // The open connections by address; touched on the library's thread only.
    ConnectionTable table;
    // Told to stop (HttpServer::stop): a request that comes now is told to
    // come back later, and those begun go on.
    std::atomic<bool> refusing{false};
    // What is left ends now: answers in progress end as a hang-up would.
    std::atomic<bool> stopping{false};
    // Names connections and the jobs of their answers.
    std::atomic<quint64> nextKey{0};

    // What the connections count, for the server's figures.
    std::atomic<quint64> dropped{0};        // requests whose client went before their answer was whole
    std::atomic<quint64> turnedAway{0};     // requests told to come back later (503)
    std::atomic<quint64> givenWay{0};       // connections closed for a newer one from their address
    std::atomic<std::size_t> inProgress{0}; // requests queued or being answered
    std::atomic<std::size_t> begun{0};      // requests taken, from their header until they end

private:
    std::mutex m_streamsMutex;
    std::unordered_map<quint64, std::weak_ptr<AnswerStream>> m_streams;
};

} // namespace service
