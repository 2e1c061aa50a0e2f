#include "../documenti/ProvaFatture.h"

#include "ImportaDoc.h"
#include "ImportazioneRighe.h"

#include <QCheckBox>
#include <QHash>

#include <algorithm>

namespace {

using namespace ImportazioneRighe;

class Importazione : public Fatture {
protected:
    void SetUp() override {
        Fatture::SetUp();
        registraImportaDoc();
    }

    double numero(const QString& s, const Parametri& p = {}) { return form.GetValore(s, "v", p).toDouble(); }

    // Customer order `id` of customer 1: an open row (10 ordered, 4 invoiced), a text row and
    // a row already fully invoiced.
    void ordine(int id, const QString& numeroDoc) {
        sql("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento, "
            "Suffisso, "
            "CodPagamento, CodListino, NostroRif) VALUES (:id, 2, 1, :d, :n, '/A', 'RD', 'L1', 'Ordine "
            "tel.')",
            {{"id", id}, {"d", QDate(2026, 3, 15)}, {"n", numeroDoc}});
        sql("INSERT INTO VEN_Footer (IDDoc, SpeseSped, IDagente, Perc1) VALUES (:id, 7.5, 2, 4)",
            {{"id", id}});
        sql("INSERT INTO VEN_Rows (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, Qta, QtaFatturata, "
            "ValoreUnitario, "
            "PercSconto1, CodIVA, CodConto, Imponibile, Imposta, Totale) VALUES (:id, 1, 1, 'A1', "
            "'Articolo', 10, 4, "
            "10, 10, '22', '1.001', 90, 19.8, 109.8)",
            {{"id", id}});
        sql("INSERT INTO VEN_Rows (IDDoc, IDRiga, TipoRiga, Descrizione, QtaFatturata) "
            "VALUES (:id, 2, 3, 'Consegna al piano', 0)",
            {{"id", id}});
        sql("INSERT INTO VEN_Rows (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, Qta, QtaFatturata, "
            "ValoreUnitario, "
            "CodIVA) VALUES (:id, 3, 1, 'A2', 'Evasa', 5, 5, 3, '22')",
            {{"id", id}});
    }

    // A new invoice for customer 1 takes the first document the import tool `strumento` lists
    // (orders by default); the window is closed.
    void nuovaConIlPrimoOrdine(EditorDocumento& f, int strumento = 11) {
        premi(f, 0);
        sceltaCliente(f);
        premi(f, strumento);
        ASSERT_TRUE(imp);
        doppioClic(imp->Fg1, 1);
        imp->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // What the import tool `strumento` offers a new invoice of customer 1: the open quantity of
    // each row of the first document it lists (none when it lists none). The new invoice is
    // then cancelled.
    QStringList offerti(int strumento = 11) {
        EditorDocumento& g = finestra();
        premi(g, 0);
        sceltaCliente(g);
        premi(g, strumento);
        const QStringList l = aperteInImportazione();
        RisposteProva r({Messaggi::OK});
        premi(g, 4);
        return l;
    }
};

TEST_P(Importazione, OrdineApertoInFatturaUnaVoltaSolaEQuantitaRiportateEResttuite) {
    sql("INSERT INTO MAG_AnagArticoli (CodArt, Descrizione, NoMovMag) VALUES ('A1', 'Articolo', 0)");
    ordine(50, "000012");
    ordine(51, "000013");
    sql("UPDATE VEN_Rows SET QtaFatturata = Qta WHERE IDDoc = 51 AND TipoRiga = 1");

    EditorDocumento& f = finestra();
    premi(f, 0);
    sceltaCliente(f);
    premi(f, 11);
    ASSERT_TRUE(imp);
    EXPECT_TRUE(imp->isVisible());
    EXPECT_EQ(imp->windowTitle(), "Importazione Ordini da Cliente");
    // Only the order with an open row; its open rows below.
    ASSERT_EQ(imp->Fg1->Rows(), 2);
    EXPECT_EQ(cella(imp->Fg1, 1, "IDDoc"), "50");
    ASSERT_EQ(imp->Fg2->Rows(), 2);
    EXPECT_EQ(cella(imp->Fg2, 1, "QtaImportata"), "4");

    doppioClic(imp->Fg1, 1);
    EXPECT_EQ(imp->Fg1->CellBackColor(1, 0), QColor(255, 0, 0));
    EXPECT_EQ(imp->GiaImportati(), "-50");
    // The blank row of the new invoice gave way: open quantity, text row, reference row.
    ASSERT_EQ(f.Fg1->Rows(), 4);
    EXPECT_EQ(cella(f.Fg1, 1, "Nr"), "1");
    EXPECT_EQ(f.Fg1->ValueMatrix(1, f.Fg1->ColIndex("Qta")), 6);
    EXPECT_EQ(cella(f.Fg1, 1, "LinkDocRow"), "1");
    EXPECT_EQ(cella(f.Fg1, 1, "LinkDocHead"), "50");
    EXPECT_EQ(f.Fg1->ValueMatrix(1, f.Fg1->ColIndex("Imponibile")), 54) << "6 x 10 less 10%";
    EXPECT_EQ(cella(f.Fg1, 2, "Nr"), "2");
    EXPECT_EQ(cella(f.Fg1, 2, "Descrizione"), "Consegna al piano");
    EXPECT_EQ(cella(f.Fg1, 2, "Qta"), "");
    EXPECT_EQ(cella(f.Fg1, 2, "LinkDocRow"), "");
    EXPECT_EQ(cella(f.Fg1, 2, "LinkDocHead"), "50");
    EXPECT_EQ(cella(f.Fg1, 3, "Tipo"), "3");
    EXPECT_EQ(cella(f.Fg1, 3, "Descrizione"), "Rif. Ordine da Cliente N° 000012/A del 15/03/2026");
    EXPECT_EQ(cella(f.Fg1, 3, "LinkDocHead"), "50");
    EXPECT_EQ(cella(f.Fg1, 3, "IDDoc"), QString::number(f.ID.toLongLong()));
    // The head follows the order; the customer can no longer change.
    EXPECT_FALSE(f.findChild<QPushButton*>("Command1")->isEnabled());
    EXPECT_EQ(casella(f, "Text9")->text(), "Ordine tel.");
    EXPECT_EQ(casella(f, "Text37")->text(), "€ 07,50");
    EXPECT_EQ(casella(f, "Text42")->text(), "2");
    EXPECT_EQ(casella(f, "Text43")->text(), "AG01");
    EXPECT_EQ(casella(f, "Text6")->text(), "€ 61,50") << "rows and shipping";

    {
        RisposteProva r;
        doppioClic(imp->Fg1, 1);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, "Importazione Ordine da Cliente");
        EXPECT_EQ(r.richieste[0].intestazione, "Documento Ordine da Cliente già importato:");
        EXPECT_EQ(r.richieste[0].testo, "Il documento selezionato è stato già importato");
    }
    EXPECT_EQ(f.Fg1->Rows(), 4);
    imp->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    {
        RisposteProva r;
        premi(f, 3);
        EXPECT_TRUE(r.richieste.isEmpty())
            << (r.richieste.isEmpty() ? "" : r.richieste[0].testo.toStdString());
    }
    ASSERT_FALSE(f.inModifica());
    EXPECT_EQ(f.giaImportati(), "") << "a save ends the edit";
    const int id = int(f.ID.toLongLong());
    EXPECT_EQ(conta("SELECT IDDoc FROM VEN_Rows WHERE IDDoc = :id", {{"id", id}}), 3);
    EXPECT_EQ(numero("SELECT QtaFatturata AS v FROM VEN_Rows WHERE IDDoc = 50 AND IDRiga = 1"), 10);
    EXPECT_EQ(numero("SELECT QtaFatturata AS v FROM VEN_Rows WHERE IDDoc = 50 AND IDRiga = 3"), 5);

    // A new edit of the saved invoice refuses the order it already holds, naming the window.
    premi(f, 1);
    premi(f, 11);
    ASSERT_EQ(imp->Fg1->Rows(), 1) << "nothing open any more";
    sql("UPDATE VEN_Rows SET QtaFatturata = 8 WHERE IDDoc = 50 AND IDRiga = 1");
    premi(f, 11);
    ASSERT_EQ(imp->Fg1->Rows(), 2);
    {
        RisposteProva r;
        doppioClic(imp->Fg1, 1);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].intestazione, "Ordine da Cliente non importabile:");
        EXPECT_EQ(r.richieste[0].testo,
                  "Il documento è stato già importato precedentemente.\r\nPer variare le quantità "
                  "è necessario cancellare il documento in " +
                      profilo().nomeFinestra + " e ripetere l'operazione.");
    }
    EXPECT_EQ(f.Fg1->Rows(), 4);
    imp->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    {
        RisposteProva r({Messaggi::OK});
        premi(f, 4);
    }
    EXPECT_EQ(f.giaImportati(), "");
    sql("UPDATE VEN_Rows SET QtaFatturata = 10 WHERE IDDoc = 50 AND IDRiga = 1");

    // Deleting the invoice gives the quantity back.
    {
        RisposteProva r({Messaggi::OK});
        premi(f, 2);
    }
    EXPECT_EQ(conta("SELECT IDDoc FROM VEN_Head WHERE IDDoc = :id", {{"id", id}}), 0);
    EXPECT_EQ(numero("SELECT QtaFatturata AS v FROM VEN_Rows WHERE IDDoc = 50 AND IDRiga = 1"), 4);
}

// The list of sources imported belongs to its window; rows already in the grid count too; and
// no save carries more than a source row holds.
TEST_P(Importazione, OrdineNonImportatoDueVolteNeRiportatoOltreLaSuaQuantita) {
    sql("INSERT INTO MAG_AnagArticoli (CodArt, Descrizione, NoMovMag) VALUES ('A1', 'Articolo', 0)");
    ordine(50, "000012");
    EditorDocumento& f = finestra();
    premi(f, 0);
    sceltaCliente(f);
    premi(f, 11);
    ASSERT_TRUE(imp);
    doppioClic(imp->Fg1, 1);
    ASSERT_EQ(f.Fg1->Rows(), 4);
    EXPECT_EQ(f.giaImportati(), "-50");
    imp->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Another document window loading leaves this window's list alone.
    EditorDocumento& altra = finestra();
    premi(altra, 0);
    EXPECT_EQ(f.giaImportati(), "-50");
    EXPECT_EQ(altra.giaImportati(), "");
    auto giaImportato = [&] {
        premi(f, 11);
        RisposteProva r;
        doppioClic(imp->Fg1, 1);
        EXPECT_EQ(f.Fg1->Rows(), 4) << "nothing appended";
        imp->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return r.richieste.size() == 1 &&
               r.richieste[0].intestazione == QString::fromUtf8("Documento Ordine da Cliente già importato:");
    };
    EXPECT_TRUE(giaImportato());
    // Even with the list lost, the rows in the grid name the order.
    f.giaImportati().clear();
    EXPECT_TRUE(giaImportato());

    // A quantity raised beyond what the order row has open: the save stores nothing and names
    // the order.
    f.Fg1->setValueMatrix(1, f.Fg1->ColIndex("Qta"), 7);
    const QStringList prima = tracce();
    {
        RisposteProva r;
        premi(f, 3);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].testo,
                  "La riga 1 dell'Ordine N° 000012/A è stata evasa nel frattempo da un altro documento");
    }
    EXPECT_TRUE(f.inModifica());
    EXPECT_EQ(tracce(), prima);
    EXPECT_EQ(numero("SELECT QtaFatturata AS v FROM VEN_Rows WHERE IDDoc = 50 AND IDRiga = 1"), 4);
    // Within the open quantity it saves.
    f.Fg1->setValueMatrix(1, f.Fg1->ColIndex("Qta"), 6);
    {
        RisposteProva r;
        premi(f, 3);
        EXPECT_TRUE(r.richieste.isEmpty())
            << (r.richieste.isEmpty() ? "" : r.richieste[0].testo.toStdString());
    }
    EXPECT_EQ(numero("SELECT QtaFatturata AS v FROM VEN_Rows WHERE IDDoc = 50 AND IDRiga = 1"), 10);
}

TEST_P(Importazione, DuplicaSalvaConIlNumeroSeguenteELeSueRegistrazioni) {
    const int anno = QDate::currentDate().year();
    sql("DELETE FROM TAB_Numerazioni WHERE Anno = :a", {{"a", anno}});
    sql("INSERT INTO TAB_Numerazioni (Anno, " + serie() + ") VALUES (:a, 3)", {{"a", anno}});
    sql("UPDATE TAB_ParametriAzienda SET GestisceGerarchiaArticoli = 1");
    sql("INSERT INTO MAG_AnagArticoli (CodArt, Descrizione, NoMovMag) VALUES ('A1', 'Articolo', 0)");
    ordine(50, "000012");
    fattura(7, QDate(2026, 3, 2), "000003");
    // Its item row came from the order; a text row follows.
    sql("UPDATE VEN_Rows SET LinkDocHead = 50, LinkDocRow = 1 WHERE IDDoc = 7");
    sql("INSERT INTO VEN_Rows (IDDoc, IDRiga, TipoRiga, Descrizione, Qta, CodIVA) VALUES (7, 2, 3, 'Nota', "
        "2, '22')");

    EditorDocumento& f = finestra();
    apri(f, 7);
    premi(f, 34);
    ASSERT_TRUE(f.inModifica());
    ASSERT_EQ(f.ID.toLongLong(), 51) << "the highest key, the order's, plus one";
    EXPECT_EQ(casella(f, "Text3")->text(), "");
    EXPECT_FALSE(casella(f, "Text3")->isEnabled());
    EXPECT_FALSE(f.ActiveBar21->Tools(34).isEnabled());
    EXPECT_EQ(testo(f, "Text1"), "Rossi Srl");
    ASSERT_EQ(f.Fg1->Rows(), 3);
    // The stored price is net: it is not netted of VAT once more.
    EXPECT_EQ(f.Fg1->ValueMatrix(1, f.Fg1->ColIndex("ValoreUnitario")), 100);
    EXPECT_EQ(f.Fg1->ValueMatrix(1, f.Fg1->ColIndex("Imponibile")), 100);
    EXPECT_EQ(cella(f.Fg1, 1, "LinkDocHead"), "0");
    EXPECT_EQ(cella(f.Fg1, 1, "IDDoc"), "51");
    EXPECT_EQ(cella(f.Fg1, 2, "Descrizione"), "Nota");
    EXPECT_EQ(cella(f.Fg1, 2, "Qta"), "");
    EXPECT_EQ(cella(f.Fg1, 2, "CodIVA"), "");
    EXPECT_EQ(casella(f, "Text8")->text(), "€ 122,00");

    {
        RisposteProva r;
        premi(f, 3);
        EXPECT_TRUE(r.richieste.isEmpty())
            << (r.richieste.isEmpty() ? "" : r.richieste[0].testo.toStdString());
    }
    ASSERT_FALSE(f.inModifica());
    EXPECT_TRUE(f.ActiveBar21->Tools(34).isEnabled());
    EXPECT_EQ(valore("SELECT NumeroDocumento FROM VEN_Head WHERE IDDoc = 51"), "000004");
    EXPECT_EQ(valore("SELECT IDAnagrafica FROM VEN_Head WHERE IDDoc = 51"), "1");
    EXPECT_EQ(conta("SELECT IDDoc FROM VEN_Rows WHERE IDDoc = 51"), 2);
    EXPECT_EQ(conta("SELECT IDDoc FROM MAG_Head WHERE IDDoc = 51"), 1);
    EXPECT_EQ(conta("SELECT IDDoc FROM PrimaNota_Head WHERE IDDoc = 51"), 1);
    EXPECT_GE(conta("SELECT IDDoc FROM Scadenze WHERE IDDoc = 51"), 1);
    EXPECT_EQ(conta("SELECT IDDoc FROM PrimaNota_Head WHERE IDDoc = 7"), 0) << "the source keeps its own";
    EXPECT_EQ(numero("SELECT QtaFatturata AS v FROM VEN_Rows WHERE IDDoc = 50 AND IDRiga = 1"), 4)
        << "the copy's rows carry nothing into the order";
}

TEST_P(Importazione, AnnullaDopoDuplicaNonLasciaTracce) {
    fattura(7, QDate(2026, 3, 2), "000003");
    const QStringList prima = tracce();
    EditorDocumento& f = finestra();
    apri(f, 7);
    premi(f, 34);
    ASSERT_EQ(f.ID.toLongLong(), 8);
    ASSERT_EQ(f.Fg1->Rows(), 2);
    {
        RisposteProva r({Messaggi::OK});
        premi(f, 4);
    }
    EXPECT_EQ(tracce(), prima);
    EXPECT_FALSE(f.inModifica());
    EXPECT_EQ(f.ID.toLongLong(), 7);
    EXPECT_TRUE(f.ActiveBar21->Tools(34).isEnabled());
}

TEST_P(Importazione, OrdineAFornitoreDalleTabelleAcquisti) {
    sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Fornitore) VALUES (3, 'Bianchi Spa', 1)");
    sql("INSERT INTO ACQ_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento, "
        "CodPagamento) "
        "VALUES (60, 11, 3, :d, '000004', 'RD')",
        {{"d", QDate(2013, 5, 2)}});
    sql("INSERT INTO ACQ_Footer (IDDoc, SpeseSped) VALUES (60, 2)");
    sql("INSERT INTO ACQ_Rows (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, Qta, QtaFatturata, "
        "ValoreUnitario, "
        "PesoNetto) VALUES (60, 1, 1, 'A1', 'Viti', 2.5, 0, 4, 1)");
    sql("INSERT INTO ACQ_Rows (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, Qta, QtaFatturata) "
        "VALUES (60, 2, 1, 'A2', 'Evasa', 1, 1)");
    sql("INSERT INTO ACQ_Head (IDDoc, TipoDocumento, IDAnagrafica, NumeroDocumento) VALUES (61, 11, 3, "
        "'000005')");
    sql("INSERT INTO ACQ_Rows (IDDoc, IDRiga, TipoRiga, CodArt, Qta, QtaFatturata) VALUES (61, 1, 1, 'A1', "
        "3, 3)");

    const FonteDocumenti f = fonte(11);
    ASSERT_TRUE(f.valida());
    EXPECT_FALSE(f.vendita());
    RecordsetPtr elenco = form.GetRecordset(queryElenco(f), parametriElenco(f, "3"));
    ASSERT_EQ(elenco->RecordCount(), 1);
    EXPECT_EQ(elenco->Field("IDDoc").toInt(), 60);
    EXPECT_FALSE(colonneElenco(f).contains("Suffisso"));

    const QList<RigaGriglia> righe = righeDaImportare(form, f, 60, 9);
    ASSERT_EQ(righe.size(), 1);
    QHash<QString, QVariant> celle;
    for (const auto& [k, v] : righe[0])
        celle.insert(k, v);
    EXPECT_DOUBLE_EQ(celle.value("Qta").toDouble(), 2.5);
    EXPECT_EQ(celle.value("LinkDocRow").toInt(), 1);
    EXPECT_EQ(celle.value("LinkDocHead").toInt(), 60);
    EXPECT_EQ(celle.value("IDDoc").toInt(), 9);
    EXPECT_EQ(testoRiferimento(f, "000004", "/A", "02/05/2013"),
              "Rif. Ordini a Fornitore N° 000004 del 02/05/2013");

    const auto testa = valoriTesta(form, f, 60);
    ASSERT_GE(testa.size(), 3);
    EXPECT_EQ(testa[0].first, CampoDocumento::Pagamento);
    EXPECT_EQ(testa[0].second.toString(), "RD");
    EXPECT_TRUE(std::any_of(testa.begin(), testa.end(), [](const auto& p) {
        return p.first == CampoDocumento::SpeseSped && p.second.toDouble() == 2;
    }));

    EXPECT_FALSE(giaRegistrato(form, f, 9, 60));
    sql("INSERT INTO ACQ_Rows (IDDoc, IDRiga, TipoRiga, CodArt, LinkDocHead, LinkDocRow) VALUES (9, 1, 1, "
        "'A1', 60, 1)");
    EXPECT_TRUE(giaRegistrato(form, f, 9, 60));
    EXPECT_FALSE(giaImportato("-12-40", 1));
    EXPECT_TRUE(giaImportato("-12-40", 40));

    // The window lists purchase documents for a target whose party is the supplier.
    EditorDocumento& destinazione = finestra();
    destinazione.impostaTesto(CampoDocumento::CodiceCliente, "3");
    ImportaDoc w(objForm());
    w.LoadTesta(&destinazione, 11);
    EXPECT_EQ(w.windowTitle(), "Importazione Ordini a Fornitore");
    ASSERT_EQ(w.Fg1->Rows(), 2);
    EXPECT_LT(w.Fg1->ColIndex("Suffisso"), 0);
    EXPECT_EQ(cella(w.Fg1, 1, "NumeroDocumento"), "000004");
    ASSERT_EQ(w.Fg2->Rows(), 2);
    EXPECT_EQ(cella(w.Fg2, 1, "CodArt"), "A1");
}

TEST_P(Importazione, OrdiniRifiutatiConFatturaEDDTEntrambiInModifica) {
    ordine(50, "000012");
    // The two windows an order can go into, both being edited: the invoice of the suite and the
    // customer delivery note.
    RegistroFinestre::registra("FattureEmesse", [this] { return nuovaFinestra(); });
    RegistroFinestre::registra("DDTEmessi", [] { return new DDTEmessi(objForm()); });
    QPointer<EditorDocumento> ddt = qobject_cast<EditorDocumento*>(RegistroFinestre::finestra("DDTEmessi"));
    auto* f = qobject_cast<EditorDocumento*>(RegistroFinestre::finestra("FattureEmesse"));
    ASSERT_TRUE(ddt && f);
    premi(*ddt, 0);
    premi(*f, 0);
    sceltaCliente(*f);
    RisposteProva r;
    premi(*f, 11);
    ASSERT_TRUE(imp);
    // The refusal comes with the activation (delivered directly: an offscreen window manager
    // activates late under load), the window goes right after it.
    QEvent attivazione(QEvent::WindowActivate);
    QCoreApplication::sendEvent(imp, &attivazione);
    for (int i = 0; i < 100 && (r.richieste.isEmpty() || (imp && imp->isVisible())); ++i)
        QTest::qWait(20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_GE(r.richieste.size(), 1);
    EXPECT_EQ(r.richieste[0].titolo, "Importazione Ordini da Cliente");
    EXPECT_EQ(r.richieste[0].testo,
              "L'operazione di IMPORT non è consentita se le finestre di Fatture Emesse e D.d.t. "
              "Emessi sono aperte in modifica.\r\nChiudere uno dei documenti aperti e riprovare");
    EXPECT_TRUE(!imp || !imp->isVisible());
    EXPECT_EQ(f->Fg1->Rows(), 2) << "nothing imported";
    r.aggiungi(Messaggi::OK);
    r.aggiungi(Messaggi::OK);
    ddt->close();
    f->close();
    delete ddt.data();
}

// How a source row came to be closed between the two saves of the document that imported it.
enum class Chiusura { Nessuna, F12, ChiudiOrdine, PerIntero };

struct CasoRiportate {
    const char* nome;
    Chiusura chiusura;
    QList<int> chiuse; // the order's rows closed before the re-save
};

// A source row closed by F12 or by the order's "Chiudi Ordine" stays closed when the invoice
// that imported it is saved again with less; any other row, also one carried whole, moves by
// what changed and is offered again; the delete gives back what the invoice's rows hold. Each
// kind of linked row: a row with a description only (first, so that every row of the order
// stays editable), a service and an item.
TEST_P(Importazione, RigaChiusaRestaChiusaAlNuovoSalvataggio) {
    sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, NoMovMag) VALUES ('A1', 1, "
        "'Articolo', 1)");
    sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, NoMovMag) VALUES ('S1', 2, "
        "'Montaggio', 1)");
    const std::vector<CasoRiportate> casi{
        {"open", Chiusura::Nessuna, {}},
        {"F12", Chiusura::F12, {1, 2, 3}},
        {"F12 on the service only", Chiusura::F12, {2}},
        {"Chiudi Ordine", Chiusura::ChiudiOrdine, {1, 2, 3}},
        {"carried whole", Chiusura::PerIntero, {}},
    };
    const struct {
        int tipo;
        const char* codice;
        const char* descrizione;
    } righe[] = {{1, nullptr, "Sopralluogo"}, {2, "S1", "Montaggio"}, {1, "A1", "Articolo"}};
    auto evasa = [this](int riga) {
        return numero("SELECT QtaFatturata AS v FROM VEN_Rows WHERE IDDoc = 60 AND IDRiga = :r",
                      {{"r", riga}});
    };
    auto quantita = [](EditorDocumento& f, const char* qta) {
        RisposteProva r;
        for (int riga = 1; riga <= 3; ++riga)
            scriviCella(f.Fg1, riga, "Qta", qta);
    };
    for (const CasoRiportate& c : casi) {
        SCOPED_TRACE(c.nome);
        sql("DELETE FROM VEN_Rows WHERE IDDoc = 60");
        sql("DELETE FROM VEN_Footer WHERE IDDoc = 60");
        sql("DELETE FROM VEN_Head WHERE IDDoc = 60");
        sql("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento, "
            "CodPagamento, Chiuso) VALUES (60, 2, 1, :d, '000020', 'RD', 0)",
            {{"d", QDate(2026, 3, 15)}});
        sql("INSERT INTO VEN_Footer (IDDoc) VALUES (60)");
        for (int i = 0; i < 3; ++i)
            sql("INSERT INTO VEN_Rows (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, Qta, QtaFatturata, "
                "ValoreUnitario, CodIVA, CodConto, Imponibile, Imposta, Totale) VALUES (60, :r, :t, :c, :d, "
                "10, 0, 10, '22', '1.001', 100, 22, 122)",
                {{"r", i + 1},
                 {"t", righe[i].tipo},
                 {"c", righe[i].codice ? QVariant(righe[i].codice) : QVariant()},
                 {"d", righe[i].descrizione}});

        // The invoice takes the order's rows, 4 of each (all 10 when carried whole).
        EditorDocumento& f = finestra();
        ASSERT_NO_FATAL_FAILURE(nuovaConIlPrimoOrdine(f));
        ASSERT_EQ(f.Fg1->Rows(), 5) << "three rows and the reference";
        const double primo = c.chiusura == Chiusura::PerIntero ? 10 : 4;
        if (primo != 10)
            quantita(f, "4");
        EXPECT_TRUE(salva(f).isEmpty());
        ASSERT_FALSE(f.inModifica());
        for (int riga = 1; riga <= 3; ++riga)
            EXPECT_EQ(evasa(riga), primo) << "row " << riga;

        // The order's rows closed in its window.
        if (c.chiusura == Chiusura::F12 || c.chiusura == Chiusura::ChiudiOrdine) {
            std::unique_ptr<EditorDocumento> ordine(finestraOrdini().crea());
            ordine->ID = "60";
            objForm().RSxModifica(ordine.get(), DocumentiVendita::queryDocumento(FamigliaDocumento::Vendite),
                                  {{"ID", 60}});
            if (c.chiusura == Chiusura::F12) {
                for (int riga : c.chiuse) {
                    RisposteProva r;
                    tasto(ordine->Fg1, riga, "Qta", Qt::Key_F12);
                    ASSERT_EQ(r.richieste.size(), 1);
                    EXPECT_EQ(r.richieste[0].testo,
                              "La riga verrà chiusa e non sarà possibile importarla successivamente.");
                }
            } else {
                {
                    RisposteProva r; // the order was imported: the notice, and the edit goes on
                    premi(*ordine, 1);
                }
                RisposteProva r({Messaggi::Si});
                QTest::mouseClick(ordine->findChild<QCheckBox*>("Check2"), Qt::LeftButton);
                EXPECT_TRUE(salva(*ordine).isEmpty());
                ASSERT_FALSE(ordine->inModifica());
            }
        }
        for (int riga = 1; riga <= 3; ++riga)
            EXPECT_EQ(evasa(riga), c.chiuse.contains(riga) ? 10 : primo) << "row " << riga;

        // Saved again with 3 of each: a closed row stays closed, any other moves by the change
        // and the order offers what it has open again.
        premi(f, 1);
        quantita(f, "3");
        EXPECT_TRUE(salva(f).isEmpty());
        ASSERT_FALSE(f.inModifica());
        QStringList aperte;
        for (int riga = 1; riga <= 3; ++riga) {
            EXPECT_EQ(evasa(riga), c.chiuse.contains(riga) ? 10 : 3) << "row " << riga;
            if (!c.chiuse.contains(riga))
                aperte << "7";
        }
        EXPECT_EQ(offerti(), aperte);
        // Saved again unchanged: nothing moves.
        premi(f, 1);
        EXPECT_TRUE(salva(f).isEmpty());
        for (int riga = 1; riga <= 3; ++riga)
            EXPECT_EQ(evasa(riga), c.chiuse.contains(riga) ? 10 : 3) << "row " << riga;

        // The delete gives back what the invoice's rows hold.
        {
            RisposteProva r({Messaggi::OK});
            premi(f, 2);
        }
        EXPECT_EQ(conta("SELECT IDDoc FROM VEN_Rows WHERE LinkDocHead = 60"), 0);
        for (int riga = 1; riga <= 3; ++riga)
            EXPECT_EQ(evasa(riga), c.chiuse.contains(riga) ? 7 : 0) << "row " << riga;
    }
}

// A source row's carried quantity is a count, whatever the source: each invoice moves it by what
// it changed, and the delete gives back what the invoice holds. Invoice A takes 4 of a row of
// 10 and B the 6 left; A corrected to 2 leaves 2 open and the source offered again; deleting B
// leaves 2 carried, deleting A none. One invoice taking all 10, corrected to 3, leaves 7 open.
TEST_P(Importazione, OgniFatturaRestituisceCiòCheNonTienePiù) {
    const struct {
        const char* nome;
        int tipo;
        int strumento;
    } fonti[] = {{"offer", 1, 31}, {"order", 2, 11}, {"delivery note", 3, 9}};
    auto evasa = [this] {
        return numero("SELECT QtaFatturata AS v FROM VEN_Rows WHERE IDDoc = 60 AND IDRiga = 1");
    };
    for (const auto& fonte : fonti) {
        SCOPED_TRACE(fonte.nome);
        sql("DELETE FROM VEN_Rows WHERE IDDoc = 60");
        sql("DELETE FROM VEN_Footer WHERE IDDoc = 60");
        sql("DELETE FROM VEN_Head WHERE IDDoc = 60");
        sql("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento, "
            "CodPagamento, Chiuso) VALUES (60, :t, 1, :d, '000020', 'RD', 0)",
            {{"t", fonte.tipo}, {"d", QDate(2026, 3, 15)}});
        sql("INSERT INTO VEN_Footer (IDDoc) VALUES (60)");
        sql("INSERT INTO VEN_Rows (IDDoc, IDRiga, TipoRiga, Descrizione, Qta, QtaFatturata, ValoreUnitario, "
            "CodIVA, CodConto, Imponibile, Imposta, Totale) VALUES (60, 1, 1, 'Sopralluogo', 10, 0, 10, '22', "
            "'1.001', 100, 22, 122)");

        // Two invoices share the row.
        EditorDocumento& a = finestra();
        ASSERT_NO_FATAL_FAILURE(nuovaConIlPrimoOrdine(a, fonte.strumento));
        scriviCella(a.Fg1, 1, "Qta", "4");
        EXPECT_EQ(salva(a), QStringList());
        EXPECT_EQ(evasa(), 4);
        EXPECT_EQ(offerti(fonte.strumento), QStringList{"6"});
        EditorDocumento& b = finestra();
        ASSERT_NO_FATAL_FAILURE(nuovaConIlPrimoOrdine(b, fonte.strumento));
        EXPECT_EQ(cella(b.Fg1, 1, "Qta"), "6");
        EXPECT_EQ(salva(b), QStringList());
        EXPECT_EQ(evasa(), 10);
        EXPECT_EQ(offerti(fonte.strumento), QStringList());
        EXPECT_EQ(correggiQuantita(a, "2"), QStringList());
        EXPECT_EQ(evasa(), 8);
        EXPECT_EQ(offerti(fonte.strumento), QStringList{"2"});
        premi(b, 1);
        EXPECT_EQ(salva(b), QStringList());
        EXPECT_EQ(evasa(), 8) << "an unchanged re-save moves nothing";
        eliminaConfermato(b);
        EXPECT_EQ(evasa(), 2);
        eliminaConfermato(a);
        EXPECT_EQ(evasa(), 0);

        // One invoice takes it all.
        EditorDocumento& c = finestra();
        ASSERT_NO_FATAL_FAILURE(nuovaConIlPrimoOrdine(c, fonte.strumento));
        EXPECT_EQ(salva(c), QStringList());
        EXPECT_EQ(evasa(), 10);
        EXPECT_EQ(correggiQuantita(c, "3"), QStringList());
        EXPECT_EQ(evasa(), 3);
        EXPECT_EQ(offerti(fonte.strumento), QStringList{"7"});
        eliminaConfermato(c);
        EXPECT_EQ(evasa(), 0);
        EXPECT_EQ(conta("SELECT IDDoc FROM VEN_Rows WHERE LinkDocHead = 60"), 0);
    }
}

// A re-save raising an open row by more than another workstation left open meanwhile stores
// nothing and names the order's row; within what is open it saves.
TEST_P(Importazione, NuovoSalvataggioOltreIlResiduoRifiutato) {
    sql("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento, "
        "CodPagamento, Chiuso) VALUES (60, 2, 1, :d, '000020', 'RD', 0)",
        {{"d", QDate(2026, 3, 15)}});
    sql("INSERT INTO VEN_Footer (IDDoc) VALUES (60)");
    sql("INSERT INTO VEN_Rows (IDDoc, IDRiga, TipoRiga, Descrizione, Qta, QtaFatturata, ValoreUnitario, "
        "CodIVA, CodConto, Imponibile, Imposta, Totale) VALUES (60, 1, 1, 'Sopralluogo', 10, 0, 10, '22', "
        "'1.001', 100, 22, 122)");
    auto evasa = [this] {
        return numero("SELECT QtaFatturata AS v FROM VEN_Rows WHERE IDDoc = 60 AND IDRiga = 1");
    };
    EditorDocumento& f = finestra();
    ASSERT_NO_FATAL_FAILURE(nuovaConIlPrimoOrdine(f));
    scriviCella(f.Fg1, 1, "Qta", "4");
    EXPECT_TRUE(salva(f).isEmpty());
    EXPECT_EQ(evasa(), 4);

    premi(f, 1);
    scriviCella(f.Fg1, 1, "Qta", "6");
    sql("UPDATE VEN_Rows SET QtaFatturata = 9 WHERE IDDoc = 60 AND IDRiga = 1"); // another document took 5
    const QStringList prima = tracce();
    EXPECT_EQ(salva(f), QStringList{"La riga 1 dell'Ordine N° 000020 è stata evasa nel frattempo da un altro "
                                    "documento"});
    EXPECT_TRUE(f.inModifica());
    EXPECT_EQ(tracce(), prima);
    EXPECT_EQ(evasa(), 9);
    scriviCella(f.Fg1, 1, "Qta", "5");
    EXPECT_TRUE(salva(f).isEmpty());
    EXPECT_EQ(evasa(), 10);
}

FINESTRE_FATTURE(Importazione);

} // namespace
