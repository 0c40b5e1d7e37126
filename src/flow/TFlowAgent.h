// Starts an agent and calls back once on the UI thread; turns an agent's failure into the program's message.
#pragma once

#include "net/TAgent_Client_Base.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QString>

#include <utility>

class TFlowAgent {
    Q_DECLARE_TR_FUNCTIONS(TFlowAgent)

public:
    // Abandons whatever ASlot holds, puts AAgent there and starts it. When it completes, on the UI thread
    // and only while AContext lives, ACallback(agent) runs once and ASlot is cleared; the agent is deleted
    // afterwards, so the callback copies what it keeps. Abandon(ASlot) disconnects first, so an abandoned
    // agent never calls back.
    template <class TSlot, class TAgent, class TCallback>
    static void Run(QPointer<TSlot> &ASlot, TAgent *AAgent, QObject *AContext, TCallback &&ACallback) {
        TAgent_Client_Base::Abandon(ASlot);
        QPointer<TSlot> *slot = &ASlot;
        QObject::connect(AAgent, &TAgent_Client_Base::Completed, AContext,
                         [slot, callback = std::forward<TCallback>(ACallback)](TAgent_Client_Base *ASender) {
                             callback(*static_cast<TAgent *>(ASender));
                             // Cleared after the callback, which may still compare its slot with the
                             // sender, and only when the callback did not start the next agent there.
                             if (*slot == ASender)
                                 slot->clear();
                         });
        ASlot = AAgent;
        AAgent->start();
    }
    template <class TSlot> static void Abandon(QPointer<TSlot> &ASlot) { TAgent_Client_Base::Abandon(ASlot); }

    // The detail under a failure's first line: "Please upgrade ..." for a client the service no longer
    // accepts, otherwise the agent's status text (the service's reason, or why it could not be reached).
    static QString FailureDetail(const TAgent_Client_Base &AAgent);
    // The first line, a line break and the detail, as one text for a caller without a message box.
    static QString FailureText(const QString &AFirstLine, const TAgent_Client_Base &AAgent);
    static QString Text_Upgrade();
};
