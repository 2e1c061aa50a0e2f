#include "ProvaPagamenti.h"

#include "FinestraRecord.h"
#include "FlexGrid.h"
#include "Globali.h"
#include "Impostazioni.h"
#include "QN7Tab.h"
#include "Report.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

void ProvaPagamenti::SetUp() {
    ProvaDatabase::SetUp();
    objForm().impostaParametri(db->parametri());
    objTab().impostaParametri(db->parametri());
    FinestraRecord::impostaAggiornamentoLista([this] { ++aggiornamentiLista; });
    const QString modello = QStringLiteral("Rpt/Tabelle/SchedaAgenti.rpt");
    const QString destinazione = Impostazioni::percorso(modello);
    QDir().mkpath(QFileInfo(destinazione).absolutePath());
    QFile::remove(destinazione);
    ASSERT_TRUE(QFile::copy(QStringLiteral(QG_RUNTIME_DIR "/") + modello, destinazione))
        << "the build copies the templates beside the program";
}

void ProvaPagamenti::TearDown() {
    if (Report* r = Report::aperta())
        r->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Report::impostaSceltaFilePdf({});
    FinestraRecord::impostaAggiornamentoLista({});
    objForm().impostaParametri({});
    objTab().impostaParametri({});
    ProvaDatabase::TearDown();
}

QString ProvaPagamenti::valore(const QString& s, const Parametri& p) {
    RecordsetPtr rs = form.GetRecordset(s, p);
    if (rs->Eof() || rs->Field(0).isNull())
        return "<null>";
    return rs->Field(0).toString();
}

int ProvaPagamenti::conta(const QString& s, const Parametri& p) {
    return form.GetRecordset(s, p)->RecordCount();
}

void ProvaPagamenti::premi(FinestraRecord& f, int id) {
    f.ActiveBar21->Tools(id).trigger();
}

QLineEdit* ProvaPagamenti::casella(QWidget& f, const char* nome) {
    auto* c = f.findChild<QLineEdit*>(QString::fromLatin1(nome));
    EXPECT_NE(c, nullptr) << nome;
    return c;
}

void ProvaPagamenti::scrivi(QWidget& f, const char* nome, const QString& testo) {
    QLineEdit* c = casella(f, nome);
    c->selectAll();
    QTest::keyClick(c, Qt::Key_Delete);
    QTest::keyClicks(c, testo);
    emit c->editingFinished();
}

void ProvaPagamenti::scriviCella(FlexGrid* g, int riga, const QString& colonna, const QString& testo) {
    g->setRow(riga);
    g->setCol(g->ColIndex(colonna));
    QTest::keyClick(g, testo.at(0).toLatin1());
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : g->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            editor = e;
    ASSERT_NE(editor, nullptr) << "no cell editor for " << colonna.toStdString();
    QTest::keyClicks(editor, testo.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
}

QString ProvaPagamenti::cella(FlexGrid* g, int riga, const QString& colonna) {
    return g->TextMatrix(riga, g->ColIndex(colonna));
}
