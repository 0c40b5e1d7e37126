/*
 * Builds the text shown when an agent fails: the upgrade request for a client that is too old,
 * otherwise the agent's own status text.
 */
#include "TFlowAgent.h"

QString TFlowAgent::FailureDetail(const TAgent_Client_Base &AAgent) {
    return AAgent.OldClient() ? Text_Upgrade() : AAgent.StatusText();
}

QString TFlowAgent::FailureText(const QString &AFirstLine, const TAgent_Client_Base &AAgent) {
    return AFirstLine + QLatin1Char('\n') + FailureDetail(AAgent);
}

QString TFlowAgent::Text_Upgrade() { return tr("Please upgrade to the latest version of this software."); }
