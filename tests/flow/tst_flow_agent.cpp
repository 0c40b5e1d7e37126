// The agent helper: one callback on the UI thread, none after abandoning, and the slot left to the next
// agent a callback starts.
#include "flow/TFlowAgent.h"

#include <QtTest>

namespace {
// Finishes at once with the given status.
class TTestAgent : public TAgent_Client_Base {
public:
    explicit TTestAgent(int AStatus) : TAgent_Client_Base(QStringLiteral("https://127.0.0.1:1")) {
        SetStatus(AStatus, QStringLiteral("status %1").arg(AStatus));
    }
    void SetOldClient() { FOldClient = true; }

protected:
    void Execute() override { FSuccess = FStatusCode == 200; }
};
} // namespace

class tst_flow_agent : public QObject {
    Q_OBJECT

private slots:
    void callsBackOnceOnTheUiThread() {
        QPointer<TAgent_Client_Base> slot;
        int calls = 0;
        bool onUiThread = false;
        TFlowAgent::Run(slot, new TTestAgent(200), this, [&](TTestAgent &AAgent) {
            ++calls;
            onUiThread = QThread::currentThread() == thread() && AAgent.Success();
        });
        QVERIFY(slot);
        QTRY_COMPARE(calls, 1);
        QVERIFY(onUiThread);
        QVERIFY(!slot);
        QTRY_COMPARE(TAgent_Client_Base::LiveCount(), 0);
        QCOMPARE(calls, 1);
    }

    void abandonedNeverCallsBack() {
        QPointer<TAgent_Client_Base> slot;
        int calls = 0;
        TFlowAgent::Run(slot, new TTestAgent(200), this, [&](TTestAgent &) { ++calls; });
        TFlowAgent::Abandon(slot);
        QVERIFY(!slot);
        QTRY_COMPARE(TAgent_Client_Base::LiveCount(), 0);
        QCOMPARE(calls, 0);
    }

    // A second Run on the same slot abandons the first agent: only the second calls back.
    void nextRunAbandonsThePrevious() {
        QPointer<TAgent_Client_Base> slot;
        QList<int> calls;
        TFlowAgent::Run(slot, new TTestAgent(500), this, [&](TTestAgent &) { calls << 1; });
        TFlowAgent::Run(slot, new TTestAgent(200), this, [&](TTestAgent &) { calls << 2; });
        QTRY_COMPARE(TAgent_Client_Base::LiveCount(), 0);
        QCOMPARE(calls, QList<int>{2});
    }

    // A callback that starts the next agent in the slot keeps it there.
    void callbackMayStartTheNext() {
        QPointer<TAgent_Client_Base> slot;
        int second = 0;
        bool held = false;
        TFlowAgent::Run(slot, new TTestAgent(401), this, [&](TTestAgent &) {
            TFlowAgent::Run(slot, new TTestAgent(200), this, [&](TTestAgent &AAgent) {
                ++second;
                held = slot.data() == &AAgent;
            });
        });
        QTRY_COMPARE(second, 1);
        QVERIFY(held);
        QVERIFY(!slot);
    }

    void failureDetail_data() {
        QTest::addColumn<bool>("OldClient");
        QTest::addColumn<QString>("Text");
        QTest::newRow("reason") << false << QStringLiteral("First\nstatus 409");
        QTest::newRow("old client") << true
                                    << QStringLiteral(
                                           "First\nPlease upgrade to the latest version of this software.");
    }
    void failureDetail() {
        QFETCH(bool, OldClient);
        QFETCH(QString, Text);
        TTestAgent agent(409);
        if (OldClient)
            agent.SetOldClient();
        QCOMPARE(TFlowAgent::FailureText(QStringLiteral("First"), agent), Text);
    }
};

QTEST_GUILESS_MAIN(tst_flow_agent)
#include "tst_flow_agent.moc"
