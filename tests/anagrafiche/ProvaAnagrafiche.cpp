#include "ProvaAnagrafiche.h"

#include "AnagraficaClienti.h"
#include "AnagraficaFornitori.h"
#include "Browser.h"
#include "FlexGrid.h"
#include "Globali.h"
#include "Impostazioni.h"
#include "QN7Tab.h"
#include "RegistroFinestre.h"
#include "Report.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

void ProvaAnagrafiche::SetUp() {
    ProvaDatabase::SetUp();
    objForm().impostaParametri(db->parametri());
    objTab().impostaParametri(db->parametri());
    FinestraRecord::impostaAggiornamentoLista([this] { ++aggiornamentiLista; });
    RegistroFinestre::registra("AnagraficaClienti", [] { return new AnagraficaClienti(objForm()); });
    RegistroFinestre::registra("AnagraficaFornitori", [] { return new AnagraficaFornitori(objForm()); });
    for (const char* modello : {"Rpt/Tabelle/SchedaCli.rpt", "Rpt/Tabelle/SchedaFor.rpt"}) {
        const QString destinazione = Impostazioni::percorso(QString::fromLatin1(modello));
        QDir().mkpath(QFileInfo(destinazione).absolutePath());
        QFile::remove(destinazione);
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(QG_RUNTIME_DIR "/") + QString::fromLatin1(modello), destinazione))
            << "the build copies the templates beside the program";
    }
}

void ProvaAnagrafiche::TearDown() {
    RegistroFinestre::azzera();
    if (Report* r = Report::aperta())
        r->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Report::impostaSceltaFilePdf({});
    Browser::impostaAzioneModale({});
    Messaggi::impostaPreparazioneBox({});
    Messaggi::impostaFinestraBox({});
    FinestraRecord::impostaAggiornamentoLista({});
    objForm().impostaParametri({});
    objTab().impostaParametri({});
    ProvaDatabase::TearDown();
}

void ProvaAnagrafiche::parte(int id, const QString& nome, bool cliente, bool fornitore, const QString& piva) {
    form.EseguiQuery(
        "INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, PartitaIva, Cliente, Fornitore) "
        "VALUES (:id, :n, :p, :c, :f)",
        {{"id", id}, {"n", nome}, {"p", piva}, {"c", cliente ? 1 : 0}, {"f", fornitore ? 1 : 0}});
    if (cliente)
        form.EseguiQuery("INSERT INTO TAB_AnagClienti (IDAnagrafica, CodConto) VALUES (:id, '1.001')",
                         {{"id", id}});
    if (fornitore)
        form.EseguiQuery("INSERT INTO TAB_AnagFornitori (IDAnagrafica, CodConto) VALUES (:id, '2.001')",
                         {{"id", id}});
}

void ProvaAnagrafiche::sportello(int id, const QString& abi, const QString& cab, const QString& banca,
                                 const QString& indirizzo, const QString& citta) {
    form.EseguiQuery("INSERT INTO TAB_AbiCab (IDAbiCab, CodABI, CodCAB, Descrizione, Indirizzo, Citta) "
                     "VALUES (:id, :a, :c, :d, :i, :t)",
                     {{"id", id}, {"a", abi}, {"c", cab}, {"d", banca}, {"i", indirizzo}, {"t", citta}});
}

QString ProvaAnagrafiche::valore(const QString& sql, const Parametri& p) {
    RecordsetPtr rs = form.GetRecordset(sql, p);
    if (rs->Eof() || rs->Field(0).isNull())
        return "<null>";
    return rs->Field(0).typeId() == QMetaType::QDate ? rs->Field(0).toDate().toString(Qt::ISODate)
                                                     : rs->Field(0).toString();
}

int ProvaAnagrafiche::conta(const QString& sql, const Parametri& p) {
    return form.GetRecordset(sql, p)->RecordCount();
}

void ProvaAnagrafiche::apri(FinestraAnagrafica& f, int id) {
    f.ID = id;
    objForm().RSxModifica(&f, f.queryParte(), {{"ID", id}});
}

void ProvaAnagrafiche::premi(FinestraRecord& f, int id) {
    f.ActiveBar21->Tools(id).trigger();
}

QLineEdit* ProvaAnagrafiche::casella(QWidget& f, const char* nome) {
    auto* c = f.findChild<QLineEdit*>(QString::fromLatin1(nome));
    EXPECT_NE(c, nullptr) << nome;
    return c;
}

void ProvaAnagrafiche::scrivi(QWidget& f, const char* nome, const QString& testo) {
    QLineEdit* c = casella(f, nome);
    c->selectAll();
    QTest::keyClick(c, Qt::Key_Delete);
    QTest::keyClicks(c, testo);
    emit c->editingFinished();
}

void ProvaAnagrafiche::scriviCella(FlexGrid* g, int riga, const QString& colonna, const QString& testo) {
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

QString ProvaAnagrafiche::cella(FlexGrid* g, int riga, const QString& colonna) {
    return g->TextMatrix(riga, g->ColIndex(colonna));
}
