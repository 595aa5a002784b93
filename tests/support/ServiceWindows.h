#pragma once

#include "service/ServiceLoopback.h"
#include "support/RecordingDialogs.h"

#include "platform/ProgramState.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/WindowRegistry.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// What the tests of the windows that talk to the exchange service share:
// velmora-service on loopback, an empty program folder, recorded dialogs and
// a window registry whose context reaches them. A test class derives from it,
// starts it in init() and stops it in cleanup().
namespace testsupport {

class ServiceWindows {
protected:
    // False when the service could not listen.
    bool startServiceWindows()
    {
        m_service = std::make_unique<servicetest::Loopback>();
        if (!m_service->ok())
            return false;
        m_folder = std::make_unique<QTemporaryDir>();
        m_dialogs = std::make_unique<RecordingDialogs>();
        m_state = std::make_unique<platform::ProgramState>(platform::SpeechEngineFactory());
        m_state->setServiceHost(m_service->host());
        m_context = std::make_unique<platform::AppContext>(
            platform::AppContext{*m_state, platform::ProgramFolder(folder()), m_dialogs.get(), nullptr, {}, nullptr});
        m_windows = std::make_unique<platform::WindowRegistry>(*m_context);
        m_context->windows = m_windows.get();
        return true;
    }
    void stopServiceWindows()
    {
        if (m_windows)
            m_windows->unloadAll();
        m_windows.reset();
        m_context.reset();
        m_state.reset();
        m_folder.reset();
        m_service.reset();
    }

    QString folder() const { return m_folder->path(); }
    void central(const QString& sql) { QVERIFY2(m_service->db->run(sql).isActive(), qPrintable(sql)); }
    QStringList boxes() const
    {
        QStringList texts;
        for (const auto& b : m_dialogs->boxes)
            texts << b.text;
        return texts;
    }

    std::unique_ptr<servicetest::Loopback> m_service;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<RecordingDialogs> m_dialogs;
    std::unique_ptr<platform::AppContext> m_context;
    std::unique_ptr<platform::ProgramState> m_state; // its service host is the one the windows are told
    std::unique_ptr<platform::WindowRegistry> m_windows;
};

} // namespace testsupport
