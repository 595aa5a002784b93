#pragma once

#include "chat/client/ClientView.h"

// A student's window for a benchmark that shows nothing: a benchmark's
// window overrides only what it measures.
class QuietClientView : public chat::client::ClientView {
public:
    void appendToPane(chat::client::Pane, const QString&) override {}
    void clearUserList() override {}
    void addUser(const QString&) override {}
    void drawOtherLine(const QLineF&, const chat::client::Pen&) override {}
    void clearOther() override {}
    void setConnectButton(const QString&, bool) override {}
    void setStateText(const QString&) override {}
    void setStatusMessage(const QString&) override {}
    void showBoardWait(const QString&) override {}
    void showNickname(const QString&) override {}
    void focusNickname() override {}
    void reportError(const QString&, const QString&) override {}
};
