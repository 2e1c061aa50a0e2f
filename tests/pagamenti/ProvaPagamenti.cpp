/*
 * Fixture set-up copies the agent card report template beside the program; teardown closes any
 * open report, flushes deferred deletions and clears the PDF file choice.
 */
#include "ProvaPagamenti.h"

#include "Report.h"

#include <QCoreApplication>

void ProvaPagamenti::SetUp() {
    ProvaFinestre::SetUp();
    ASSERT_TRUE(copiaModello(QStringLiteral("Rpt/Tabelle/SchedaAgenti.rpt")))
        << "the build copies the templates beside the program";
}

void ProvaPagamenti::TearDown() {
    if (Report* r = Report::aperta())
        r->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Report::impostaSceltaFilePdf({});
    ProvaFinestre::TearDown();
}
