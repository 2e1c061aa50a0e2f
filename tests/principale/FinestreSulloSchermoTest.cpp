#include "ProvaFinestre.h"

#include "FinestraRecord.h"
#include "Impostazioni.h"
#include "PosizioneFinestra.h"
#include "RegistrazioneFinestre.h"
#include "RegistroFinestre.h"
#include "Report.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>

namespace {

class FinestreSulloSchermo : public ProvaFinestre {
protected:
    void SetUp() override {
        ProvaFinestre::SetUp();
        RegistroFinestre::azzera();
        registraFinestre();
        QFile::remove(Impostazioni::percorso("Active/Finestre.ini"));
    }
    void TearDown() override {
        RegistroFinestre::azzera();
        if (Report* r = Report::aperta())
            r->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QFile::remove(Impostazioni::percorso("Active/Finestre.ini"));
        ProvaFinestre::TearDown();
    }
};

// On a 1366x768 screen under a window manager that adds a title bar and borders, every record
// window and the report viewer open with their whole frame on the screen, at a size their
// layouts keep once shown.
TEST_P(FinestreSulloSchermo, OgniFinestraRecordEIlViewerStannoInteriIn1366x768ConLaCornice) {
    const QRect schermo(0, 0, 1366, 768);
    const QMargins cornice(4, 27, 4, 6);
    // The database tools act in their factories (a backup, a restore's choice of file).
    const QSet<QString> strumenti{"NuovoDB", "Restore", "DropDatabase", "BackupDatabase"};
    QList<QWidget*> finestre;
    for (const QString& nome : RegistroFinestre::nomi()) {
        if (strumenti.contains(nome))
            continue;
        QWidget* w = RegistroFinestre::finestra(nome);
        if (qobject_cast<FinestraRecord*>(w))
            finestre << w;
    }
    ASSERT_GE(finestre.size(), 30);
    finestre << Report::istanza();
    for (QWidget* w : finestre) {
        SCOPED_TRACE(w->objectName().toStdString());
        const QRect r = PosizioneFinestra::collocazione(w, schermo, cornice, schermo);
        EXPECT_TRUE(schermo.contains(r.marginsAdded(cornice)))
            << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        // Shown (polished and laid out as it is then), its layouts let it keep that size: the
        // window does not grow past the screen. The test's own screen is smaller than this one,
        // so the size the layouts need is compared, not the size the test's screen allows.
        w->show();
        QCoreApplication::processEvents();
        const QSize minima = w->minimumSizeHint().expandedTo(w->minimumSize());
        EXPECT_LE(minima.width(), r.width());
        EXPECT_LE(minima.height(), r.height());
        w->hide();
    }
}

MOTORI_PROVA(FinestreSulloSchermo);

} // namespace
