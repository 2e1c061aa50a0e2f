#pragma once

// The invoice window fixture: a customer with terms, price list and agent, a VAT code, and
// helpers to store invoices, open them and pick from look-ups. Every test runs once per engine
// and per invoice window built on the document editor (the invoice, the accompanying invoice):
// build the window with finestra(), store documents with fattura(), and take the kind's names
// and values from profilo() (kind, numbering series, journal reason, window name, titles).

#include "ProvaFinestre.h"

#include "ActiveBar.h"
#include "Browser.h"
#include "CasellaData.h"
#include "CodeLookupField.h"
#include "DDTEmessi/DDTEmessi.h"
#include "DDTEmessiAFornitore/DDTEmessiAFornitore.h"
#include "DDTRicevuti/DDTRicevuti.h"
#include "DescrizioneSpec.h"
#include "DocumentiVendita.h"
#include "FattureAccompagnatorie/FattureAccompagnatorie.h"
#include "FattureEmesse/FattureEmesse.h"
#include "FattureRicevute/FattureRicevute.h"
#include "FlexGrid.h"
#include "Globali.h"
#include "ImportaDoc.h"
#include "Impostazioni.h"
#include "NoteCredito/NoteCredito.h"
#include "NoteCreditoRicevute/NoteCreditoRicevute.h"
#include "Offerte/Offerte.h"
#include "OrdiniAFornitore/OrdiniAFornitore.h"
#include "OrdiniDaCliente/OrdiniDaCliente.h"
#include "Principale.h"
#include "RegistroFinestre.h"
#include "Report.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>
#include <tuple>
#include <vector>

using C = CampoDocumento;

// The pages of a PDF as text, laid out as printed (pdftotext of poppler-utils); none when it
// cannot be read.
inline QStringList pagineDelPdf(const QByteArray& pdf) {
    if (pdf.isEmpty())
        return {};
    QTemporaryDir cartella;
    QFile file(cartella.filePath("documento.pdf"));
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        return {};
    file.close();
    QProcess p;
    p.start("pdftotext", {"-layout", file.fileName(), "-"});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    // Compatibility forms folded, so the "fi" ligature reads as two letters.
    QStringList pagine =
        QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC).split('\f');
    while (!pagine.isEmpty() && pagine.last().trimmed().isEmpty())
        pagine.removeLast();
    return pagine;
}

// One invoice window of the suite: its name in the test names, its profile and its constructor.
struct FinestraFatture {
    const char* nome;
    ProfiloDocumento (*profilo)();
    EditorDocumento* (*crea)();
    // The titles of its messages and of its questions as the test opens it, and the key of its
    // node in the main window.
    const char* titolo;
    const char* titoloDomande;
    const char* nodo;
};

inline std::vector<FinestraFatture> finestreFatture() {
    return {
        {"FattureEmesse", &FattureEmesse::profilo,
         []() -> EditorDocumento* { return new FattureEmesse(objForm()); }, "Fatture a Cliente",
         "FattureEmesse", "FatEme"},
        {"FattureAccompagnatorie", &FattureAccompagnatorie::profilo,
         []() -> EditorDocumento* { return new FattureAccompagnatorie(objForm()); },
         "Fatture accompagnatorie", "Fatture accompagnatorie", "FatAcc"},
    };
}

// The customer order window: the same editor where it behaves as the invoices.
inline FinestraFatture finestraOrdini() {
    return {"OrdiniDaCliente",
            &OrdiniDaCliente::profilo,
            []() -> EditorDocumento* { return new OrdiniDaCliente(objForm()); },
            "Ordini da Cliente",
            "OrdiniDaCliente",
            "OrdCli"};
}

// The offer window.
inline FinestraFatture finestraOfferte() {
    return {"Offerte", &Offerte::profilo, []() -> EditorDocumento* { return new Offerte(objForm()); },
            "Offerte", "Offerte",         "Offert"};
}

// The supplier order window, the first of the purchase family.
inline FinestraFatture finestraOrdiniFornitore() {
    return {"OrdiniAFornitore",
            &OrdiniAFornitore::profilo,
            []() -> EditorDocumento* { return new OrdiniAFornitore(objForm()); },
            "Ordini a Fornitore",
            "OrdiniAFornitore",
            "OrdFor"};
}
// The delivery note windows, to a customer and to a supplier.
inline std::vector<FinestraFatture> finestreDDT() {
    return {
        {"DDTEmessi", &DDTEmessi::profilo, []() -> EditorDocumento* { return new DDTEmessi(objForm()); },
         "DDT a Cliente", "DDT a Cliente", "DDTEme"},
        {"DDTEmessiAFornitore", &DDTEmessiAFornitore::profilo,
         []() -> EditorDocumento* { return new DDTEmessiAFornitore(objForm()); }, "DDT a Fornitore",
         "DDT a Fornitore", "DDTFor"},
    };
}

// The two credit-note windows, issued and received.
inline std::vector<FinestraFatture> finestreNoteCredito() {
    return {
        {"NoteCredito", &NoteCredito::profilo, []() -> EditorDocumento* { return new NoteCredito(objForm()); },
         "Note Credito a Cliente", "NoteCredito", "NotCre"},
        {"NoteCreditoRicevute", &NoteCreditoRicevute::profilo,
         []() -> EditorDocumento* { return new NoteCreditoRicevute(objForm()); }, "Note Credito da Fornitore",
         "NoteCreditoRicevute", "NotRic"},
    };
}

// The received invoice and the received delivery note.
inline std::vector<FinestraFatture> finestreRicevute() {
    return {
        {"FattureRicevute", &FattureRicevute::profilo,
         []() -> EditorDocumento* { return new FattureRicevute(objForm()); }, "Fatture da Fornitore",
         "FattureRicevute", "FatRic"},
        {"DDTRicevuti", &DDTRicevuti::profilo,
         []() -> EditorDocumento* { return new DDTRicevuti(objForm()); }, "DDT da Fornitore", "DDTRicevuti",
         "DdtRic"},
    };
}

// Every document window on the editor.
inline std::vector<FinestraFatture> finestreDocumenti() {
    std::vector<FinestraFatture> l = finestreFatture();
    l.push_back(finestraOrdini());
    l.push_back(finestraOfferte());
    for (const FinestraFatture& f : finestreDDT())
        l.push_back(f);
    l.push_back(finestraOrdiniFornitore());
    return l;
}

inline void PrintTo(const FinestraFatture& f, std::ostream* os) {
    *os << f.nome;
}

using ParametroFatture = std::tuple<Motore, FinestraFatture>;

inline std::string nomeProvaFatture(const ::testing::TestParamInfo<ParametroFatture>& info) {
    return std::string(std::get<1>(info.param).nome) + "_" +
           nomeMotore(::testing::TestParamInfo<Motore>(std::get<0>(info.param), info.index));
}

class Fatture : public ProvaFinestreDi<ParametroFatture> {
protected:
    void SetUp() override {
        ProvaFinestreDi::SetUp();
        m_profilo = std::get<1>(GetParam()).profilo();
        // A customer with a VAT number, default terms, price list and agent.
        sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, PartitaIva, Indirizzo, Cap, Citta, "
            "Provincia, "
            "Cliente, FineValidita) VALUES (1, 'Rossi Srl', '01234567890', 'Via Roma 1', '40100', 'Bologna', "
            "'BO', 1, 0)");
        sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Agente) VALUES (2, 'AG01', 1)");
        sql("INSERT INTO TAB_AnagAgenti (IDAnagrafica, Descrizione, Perc1, Perc2) VALUES (2, 'Agente nord', "
            "3, 1.5)");
        sql("INSERT INTO TAB_CondizioniPagamentoHead (CodPagamento, Descrizione, NrRate, SpeseIncasso, "
            "TipoGestioneIva) VALUES ('RD', 'Rimessa diretta', 1, 0, 0)");
        sql("INSERT INTO TAB_CondizioniPagamentoRows (CodPagamento, NrRata, GgRata, FineMese, "
            "IDTipologiaPagamento) "
            "VALUES ('RD', 1, 0, 0, 2)");
        sql("INSERT INTO TAB_Listini (CodListino, Descrizione, TipoListino, ConIVA, ListinoBloccato) "
            "VALUES ('L1', 'Listino base', 1, 0, 0)");
        sql("INSERT INTO TAB_AnagClienti (IDAnagrafica, CodPagamento, CodListino, IDagente) VALUES (1, 'RD', "
            "'L1', 2)");
        sql("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('22', 'Ordinaria', 22)");
        // A supplier with default terms and price list, for the windows whose party is one.
        sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Indirizzo, Citta, Fornitore, "
            "FineValidita) VALUES (9, 'Bianchi Spa', 'Via Po 3', 'Torino', 1, 0)");
        sql("INSERT INTO TAB_AnagFornitori (IDAnagrafica, CodPagamento, CodListino) VALUES (9, 'RD', 'L1')");
        RegistroFinestre::azzera();
    }
    void TearDown() override {
        // A viewer a print opened goes with the test, before the windows it reads from.
        chiudiStampa();
        delete imp.data();
        for (const QPointer<EditorDocumento>& f : m_finestre)
            delete f.data();
        m_finestre.clear();
        Browser::impostaAzioneModale({});
        RegistroFinestre::azzera();
        ProvaFinestreDi::TearDown();
    }

    // Closes the viewer a print opened, if any, and lets it go.
    static void chiudiStampa() {
        if (Report* r = Report::aperta())
            r->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Copies every shipped layout of the kind's folder into the program folder, for its prints.
    void copiaLayout() {
        const QStringList mancanti = copiaModelli("Rpt/Fincati/" + profilo().cartellaLayout);
        ASSERT_TRUE(mancanti.isEmpty()) << mancanti.join(' ').toStdString();
    }

    // Registers the import window by name; `imp` follows the one the import tools open.
    void registraImportaDoc() {
        RegistroFinestre::registra("ImportaDoc", [this] {
            imp = new ImportaDoc(objForm());
            return imp.data();
        });
    }
    QPointer<ImportaDoc> imp;

    // "Salva": the texts of the messages it showed.
    static QStringList salva(EditorDocumento& f) {
        RisposteProva r;
        premi(f, 3);
        return testi(r);
    }
    // The texts of the messages shown while `r` answered.
    static QStringList testi(const RisposteProva& r) {
        QStringList l;
        for (const auto& m : r.richieste)
            l << m.testo;
        return l;
    }

    // "Modifica", the first row's quantity typed, "Salva": the texts of the messages shown.
    static QStringList correggiQuantita(EditorDocumento& f, const char* qta) {
        premi(f, 1);
        scriviCella(f.Fg1, 1, "Qta", qta);
        return salva(f);
    }
    // "Elimina", confirmed.
    static void eliminaConfermato(EditorDocumento& f) {
        RisposteProva r({Messaggi::OK});
        premi(f, 2);
    }
    // The open quantity of each row the import window shows for the first document it lists
    // (none when it lists none); the window is then closed.
    QStringList aperteInImportazione() {
        QStringList l;
        if (!imp)
            return l;
        if (imp->Fg1->Rows() > 1)
            for (int r = 1; r < imp->Fg2->Rows(); ++r)
                l << QString::number(double(imp->Fg2->ValueMatrix(r, imp->Fg2->ColIndex("Qta"))) -
                                     double(imp->Fg2->ValueMatrix(r, imp->Fg2->ColIndex("QtaImportata"))));
        imp->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return l;
    }

    // The window of the test's kind, new and not shown; the fixture deletes it at the end
    // unless it went before.
    EditorDocumento& finestra() { return *nuovaFinestra(); }
    EditorDocumento* nuovaFinestra() {
        EditorDocumento* f = std::get<1>(GetParam()).crea();
        m_finestre.push_back(f);
        return f;
    }
    // The profile of the test's kind and its most used values.
    const ProfiloDocumento& profilo() const { return m_profilo; }
    int tipo() const { return m_profilo.regole.tipoDocumento; }
    // The tables of the kind's family (VEN_ or ACQ_).
    TabelleDocumento tabelle() const { return ::tabelle(m_profilo.regole.famiglia); }
    // The kind's numbering counter as a quoted column name, for SQL.
    QString serie() const { return QStringLiteral("\"%1\"").arg(m_profilo.regole.serieNumerazione); }
    QString titolo() const { return QString::fromUtf8(std::get<1>(GetParam()).titolo); }
    QString titoloDomande() const { return QString::fromUtf8(std::get<1>(GetParam()).titoloDomande); }
    QString nodo() const { return QString::fromLatin1(std::get<1>(GetParam()).nodo); }
    // The profile of the other invoice window of the suite: its documents and counter must
    // never be touched by this one.
    ProfiloDocumento altroProfilo() const {
        for (const FinestraFatture& w : finestreFatture())
            if (w.profilo().regole.tipoDocumento != tipo())
                return w.profilo();
        return {};
    }
    QString altraSerie() const {
        return QStringLiteral("\"%1\"").arg(altroProfilo().regole.serieNumerazione);
    }
    // The identifier of the kind's "Duplica" tool (0: it has none).
    int strumentoDuplica() const {
        for (const StrumentoDocumento& s : m_profilo.strumenti)
            if (s.tipo == StrumentoDocumento::Tipo::Strumento && s.nome == "Duplica")
                return s.id;
        return 0;
    }
    // The counter of the kind for a year ("<null>" without the year's row).
    QString contatore(int anno) {
        return valore(QStringLiteral("SELECT %1 FROM TAB_Numerazioni WHERE Anno = :a").arg(serie()),
                      {{"a", anno}});
    }
    void sql(const QString& s, const Parametri& p = {}) { form.EseguiQuery(s, p); }

    // A stored invoice of the test's kind (in its family's tables), of customer 1 with one row,
    // as an earlier save left it.
    void fattura(int id, const QDate& data, const QString& numero, const QString& pagamento = "RD") {
        const TabelleDocumento t = tabelle();
        sql(QString("INSERT INTO %1 (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento, "
                    "CodPagamento, CodListino, TotImponibile) VALUES (:id, :t, 1, :d, :n, :p, 'L1', 100)")
                .arg(t.testa),
            {{"id", id}, {"t", tipo()}, {"d", data}, {"n", numero}, {"p", pagamento}});
        sql(QString("INSERT INTO %1 (IDDoc, SpeseIncasso, Perc1) VALUES (:id, 0, 3)").arg(t.piede),
            {{"id", id}});
        sql(QString(
                "INSERT INTO %1 (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, Qta, ValoreUnitario, CodIVA, "
                "CodConto, Imponibile, Imposta, Totale) VALUES (:id, 1, 1, 'A1', 'Articolo', 1, 100, '22', "
                ":conto, 100, 22, 122)")
                .arg(t.righe),
            {{"id", id}, {"conto", m_profilo.contoRighe}});
    }
    // Loads a stored document of the test's kind into the window, as the list does.
    void apri(EditorDocumento& f, int id) {
        f.ID = QString::number(id);
        objForm().RSxModifica(&f, DocumentiVendita::queryDocumento(m_profilo.regole.famiglia), {{"ID", id}});
    }
    static QString testo(EditorDocumento& f, const char* nome) {
        QWidget* w = f.controllo(nome);
        if (auto* t = qobject_cast<QLineEdit*>(w))
            return t->text();
        if (auto* p = qobject_cast<QPlainTextEdit*>(w))
            return p->toPlainText();
        return "<none>";
    }
    // Opens a node of the main window's tree with a double click, as a user does.
    static void apriNodo(Principale& principale, const QString& chiave) {
        QTreeWidgetItem* n = principale.Nodo(chiave);
        ASSERT_NE(n, nullptr) << chiave.toStdString();
        QTreeWidget* albero = principale.TreeView1;
        if (n->parent())
            n->parent()->setExpanded(true);
        albero->scrollToItem(n);
        const QRect r = albero->visualItemRect(n);
        QTest::mouseClick(albero->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(albero->viewport(), Qt::LeftButton, {}, r.center());
    }
    // The main window shown, with the test's window registered under its name (f follows the
    // window the main window opens), and the kind's node opened.
    void apriDallaPrincipale(QPointer<Principale>& principale, QPointer<EditorDocumento>& f) {
        NomeProdotto = "Corvella";
        principale = new Principale();
        principale->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(principale));
        RegistroFinestre::registra(profilo().nomeFinestra, [this, &f] {
            f = nuovaFinestra();
            return f.data();
        });
        apriNodo(*principale, nodo());
    }
    // F12 on the item of row `riga`, the editor's text replaced by `testo`, OK: the text the editor
    // opened with.
    static QString scriviNota(EditorDocumento& f, const QString& testo, int riga = 1) {
        QString aperto = "<not opened>";
        DescrizioneSpec::impostaAzioneModale([&](DescrizioneSpec& d) {
            aperto = d.Text1->toPlainText();
            d.Text1->selectAll();
            QTest::keyClick(d.Text1, Qt::Key_Delete);
            QTest::keyClicks(d.Text1, testo);
            QTest::mouseClick(d.Command1, Qt::LeftButton);
        });
        tasto(f.Fg1, riga, "Articolo", Qt::Key_F12);
        DescrizioneSpec::impostaAzioneModale({});
        return aperto;
    }
    // Picks the first row of the next look-up list.
    static void scegliPrimaRiga() {
        Browser::impostaAzioneModale([](Browser& b) { QTest::keyClick(b.Fg1, Qt::Key_Return); });
    }
    static void sceltaCliente(EditorDocumento& f) {
        scegliPrimaRiga();
        f.findChild<QPushButton*>("Command1")->click();
    }
    // A sales document's row notes as "row:text", in row order.
    QString note(int id) {
        QStringList l;
        RecordsetPtr rs = form.GetRecordset(
            "SELECT IDRiga, NoteArticoli FROM Note WHERE IDDoc = :id AND TipoTab = 1 ORDER BY IDRiga",
            {{"id", id}});
        for (; !rs->Eof(); rs->MoveNext())
            l << rs->Field(0).toString() + ":" + rs->Field(1).toString();
        return l.join(' ');
    }
    // Every table a new invoice may touch, row by row.
    QStringList tracce() {
        QStringList t;
        for (const char* tabella :
             {"VEN_Head", "VEN_Footer", "VEN_Rows", "ACQ_Head", "ACQ_Footer", "ACQ_Rows", "Note", "Scadenze",
              "MAG_Head", "MAG_Rows", "PrimaNota_Head", "PrimaNota_Cont", "TAB_Numerazioni"})
            t << QString("%1:%2").arg(tabella).arg(conta(QString("SELECT * FROM %1").arg(tabella)));
        return t;
    }

private:
    ProfiloDocumento m_profilo;
    std::vector<QPointer<EditorDocumento>> m_finestre;
};

// Instantiates a suite of this fixture over every engine and both invoice windows.
#define FINESTRE_FATTURE(Classe)                                                                             \
    INSTANTIATE_TEST_SUITE_P(                                                                                \
        Finestre, Classe,                                                                                    \
        ::testing::Combine(::testing::ValuesIn(motoriProva()), ::testing::ValuesIn(finestreFatture())),      \
        nomeProvaFatture)

// A party card stand-in registered under a card's name: it records every record it loads as
// "<key>:<name>".
struct SchedaParte : FinestraRecord {
    SchedaParte(QN7Form& f, const QString& nome) : FinestraRecord(f, nome) {}
    QStringList aperte;
    void LOADxLettura(RecordsetPtr RS) override {
        aperte << ID.toString() + ":" + RS->testo("RagioneSociale");
    }
    void SalvaDati(RecordsetPtr, RecordsetPtr) override {}

    // Registers the stand-in under `nome`; `scheda` follows the one the registry builds.
    static void registra(const QString& nome, QPointer<SchedaParte>& scheda) {
        RegistroFinestre::registra(nome, [&scheda, nome] {
            scheda = new SchedaParte(objForm(), nome);
            return scheda.data();
        });
    }
};

// The behaviour every document window shares; its suites run over all of them.
class Documento : public Fatture {};

#define FINESTRE_DOCUMENTI(Classe)                                                                           \
    INSTANTIATE_TEST_SUITE_P(                                                                                \
        Finestre, Classe,                                                                                    \
        ::testing::Combine(::testing::ValuesIn(motoriProva()), ::testing::ValuesIn(finestreDocumenti())),    \
        nomeProvaFatture)
