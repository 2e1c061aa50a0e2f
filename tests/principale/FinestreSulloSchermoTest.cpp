#include "ProvaFinestre.h"

#include "ActiveBar.h"
#include "AmministrazioneDatabase.h"
#include "FinestraRecord.h"
#include "Globali.h"
#include "Impostazioni.h"
#include "PosizioneFinestra.h"
#include "Principale.h"
#include "RegistrazioneFinestre.h"
#include "RegistroFinestre.h"
#include "Report.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>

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

// The real windows opened while the main window is open.
class FinestreSopraLaPrincipale : public FinestreSulloSchermo {
protected:
    void SetUp() override {
        FinestreSulloSchermo::SetUp();
        NomeProdotto = "Corvella";
        principale = new Principale();
        principale->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(principale));
    }
    void TearDown() override {
        FinestreSulloSchermo::TearDown();
        delete principale.data();
    }

    // Double-clicks a node of the tree as the user does, opening its group first.
    void doppioClic(const QString& chiave) {
        QTreeWidgetItem* n = principale->Nodo(chiave);
        ASSERT_NE(n, nullptr) << chiave.toStdString();
        QTreeWidget* albero = principale->TreeView1;
        if (n->parent() && !n->parent()->isExpanded())
            n->parent()->setExpanded(true);
        albero->scrollToItem(n);
        const QRect r = albero->visualItemRect(n);
        ASSERT_TRUE(r.isValid()) << chiave.toStdString();
        QTest::mouseClick(albero->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(albero->viewport(), Qt::LeftButton, {}, r.center());
    }

    // A window shown belongs to the main window: a separate window the window manager keeps
    // above it, of the dialog type with a plain window's title buttons (a modal dialog keeps
    // its own and belongs to the window it was opened from), modality as before.
    void staSopra(QWidget* w, Qt::WindowModality modalita, QWidget* apertaDa) {
        ASSERT_TRUE(w->isVisible());
        EXPECT_TRUE(w->isWindow());
        EXPECT_EQ(w->parentWidget(), nullptr) << "a window of its own";
        ASSERT_NE(w->windowHandle(), nullptr);
        EXPECT_EQ(w->windowModality(), modalita);
        EXPECT_EQ(w->windowHandle()->transientParent(),
                  (modalita != Qt::NonModal && apertaDa ? apertaDa : principale.data())->windowHandle());
        EXPECT_EQ(w->windowType(), Qt::Dialog);
        EXPECT_EQ(w->windowHandle()->type(), Qt::Dialog);
        if (modalita != Qt::NonModal)
            return;
        for (const Qt::WindowType pulsante : {Qt::WindowTitleHint, Qt::WindowMinimizeButtonHint,
                                              Qt::WindowMaximizeButtonHint, Qt::WindowCloseButtonHint})
            EXPECT_TRUE(w->windowHandle()->flags() & pulsante) << pulsante;
    }

    QPointer<Principale> principale;
};

// Every window of the program, opened from the main window (the nodes of the tree that open a
// window double-clicked, the others as the list rows, the tools band and the other windows open
// them), stays above the main window; so does the report viewer.
TEST_P(FinestreSopraLaPrincipale, OgniFinestraApertaStaSopraLaPrincipale) {
    const QHash<QString, QString> nodi{
        {"SpeArt", "SpecificheArticolo"},  {"DisArt", "DispArticoli"},        {"FatCli", "FatturatoCliente"},
        {"FatFor", "FatturatoCliente"},    {"SitOrdCli", "SituazioneOrdini"}, {"SitOrdFor", "SituazioneOrdini"},
        {"POrdFo", "StatoOrdinativi"},     {"SitAge", "SituazioneAgenti"},    {"RieIva", "RiepilogoIva"},
        {"DetDdtE", "DettaglioDDT"},       {"SchCon", "SituazioneConti"},     {"StaEti", "StampaEtichette"},
        {"OpeDif", "OperazioniDifferite"},
    };
    // The backup acts in its factory and shows no window of its own; the restore window needs a
    // backup to offer.
    QSet<QString> verificate{"BackupDatabase"};
    QDir().mkpath(AmministrazioneDatabase::cartellaBackup());
    QFile bak(AmministrazioneDatabase::cartellaBackup() + "/Prova.bak");
    ASSERT_TRUE(bak.open(QIODevice::WriteOnly));
    bak.close();
    RisposteProva risposte;

    auto verifica = [&](QWidget* w, const QString& nome, QWidget* apertaDa, Qt::WindowModality modalita) {
        SCOPED_TRACE(nome.toStdString());
        staSopra(w, modalita, apertaDa);
        verificate << nome;
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    for (auto it = nodi.cbegin(); it != nodi.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        doppioClic(it.key());
        QWidget* w = RegistroFinestre::aperta(it.value());
        ASSERT_NE(w, nullptr);
        verifica(w, it.value(), principale, Qt::NonModal);
    }
    for (const QString& nome : RegistroFinestre::nomi()) {
        if (verificate.contains(nome))
            continue;
        QWidget* w = RegistroFinestre::finestra(nome);
        ASSERT_NE(w, nullptr) << nome.toStdString();
        QWidget* attiva = QApplication::activeWindow();
        const Qt::WindowModality modalita = w->windowModality();
        w->show();
        verifica(w, nome, attiva, modalita);
    }
    Report* viewer = Report::istanza();
    viewer->show();
    verifica(viewer, "Report", nullptr, Qt::NonModal);
    EXPECT_EQ(verificate.size(), RegistroFinestre::nomi().size() + 1);
    EXPECT_GE(verificate.size(), 50);
    QFile::remove(bak.fileName());
}

// The print windows a record window opens from its tool "Stampa" (the stock movement's filter,
// the journal's ledger card) stay above the main window too, not only above the window that
// opened them.
TEST_P(FinestreSopraLaPrincipale, LaStampaDiUnaFinestraRecordStaSopraLaPrincipale) {
    const struct {
        const char* finestra;
        const char* stampa;
    } casi[] = {{"MovMagazzino", "DispArticoli"}, {"PrimeNote", "SituazioneConti"}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.finestra);
        auto* f = qobject_cast<FinestraRecord*>(RegistroFinestre::finestra(c.finestra));
        ASSERT_NE(f, nullptr);
        f->show();
        ASSERT_TRUE(f->ActiveBar21->Tools(6).isEnabled());
        premi(*f, 6);
        QWidget* w = RegistroFinestre::aperta(c.stampa);
        ASSERT_NE(w, nullptr);
        staSopra(w, Qt::NonModal, f);
        w->close();
        f->close();
    }
}

MOTORI_PROVA(FinestreSopraLaPrincipale);

} // namespace
