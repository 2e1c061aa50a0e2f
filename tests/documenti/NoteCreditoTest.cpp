#include "ProvaFatture.h"

#include "NoteCredito/NoteCredito.h"
#include "NoteCreditoRicevute/NoteCreditoRicevute.h"

#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>

namespace {

// The two credit-note windows, issued (customer 1 "Rossi Srl") and received (supplier 9 "Bianchi
// Spa"), run as one suite. Item ART1: sale price 10, standard cost 4, VAT 22, base unit PZ.
class NoteCreditoProva : public Fatture {
protected:
    void SetUp() override {
        Fatture::SetUp();
        sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, CodIVA, CodUnMisBase, "
            "CodUnMisVend, FattoreConversione, PrezzoVendita, CostoStandard, Lotto, NoMovMag, FuoriProduzione) "
            "VALUES ('ART1', 1, 'Viti', '22', 'PZ', NULL, 1, 10, 4, 0, 0, 0)");
    }
    bool ricevuta() const { return tipo() == 25; }
    static double numeroCella(EditorDocumento& f, int riga, const char* colonna) {
        return f.Fg1->ValueMatrix(riga, f.Fg1->ColIndex(colonna));
    }
    // A stored credit note of the test's kind with VAT -5.64 and the other totals NULL, a footer
    // with its transport time and date, an item row and a text row.
    void nota(int id, const QString& numero = "000003", const QDate& data = QDate(2025, 3, 10)) {
        const TabelleDocumento t = tabelle();
        sql(QString("INSERT INTO %1 (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento, "
                    "CodPagamento, TotImponibile, TotImposta, TotDocumento) VALUES (:id, :t, :p, :d, :n, 'RD', "
                    "NULL, -5.64, NULL)")
                .arg(t.testa),
            {{"id", id}, {"t", tipo()}, {"p", ricevuta() ? 9 : 1}, {"d", data}, {"n", numero}});
        sql(QString("INSERT INTO %1 (IDDoc, %2, %3) VALUES (:id, '10:15', :d)")
                .arg(t.piede, ricevuta() ? "OraRic" : "OraTrasporto", ricevuta() ? "DataRic" : "Datatrasporto"),
            {{"id", id}, {"d", QDate(2025, 3, 11)}});
        sql(QString("INSERT INTO %1 (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, Qta, ValoreUnitario, CodIVA, "
                    "CodConto, Imponibile, Imposta, Totale) VALUES (:id, 1, 1, 'ART1', 'Viti', 1, 10, '22', "
                    ":c, 10, 2.2, 12.2)")
                .arg(t.righe),
            {{"id", id}, {"c", profilo().contoRighe}});
        sql(QString("INSERT INTO %1 (IDDoc, IDRiga, TipoRiga, Descrizione) VALUES (:id, 2, 3, 'Nota')")
                .arg(t.righe),
            {{"id", id}});
    }
    // A new document with the party chosen through its look-up and ART1 typed on row 1.
    void nuovaConArticolo(EditorDocumento& f) {
        premi(f, 0);
        sceltaCliente(f);
        scriviCella(f.Fg1, 1, "Descrizione", "ART1");
        tasto(f.Fg1, 1, "Descrizione", Qt::Key_Return);
    }
    void chiudi(EditorDocumento& f) {
        RisposteProva r({Messaggi::OK, Messaggi::OK});
        f.close();
    }
};

TEST_P(NoteCreditoProva, CaricamentoConIvaNegativaEPagamentoNascosto) {
    nota(40);
    EditorDocumento& f = finestra();
    apri(f, 40);
    EXPECT_EQ(testo(f, "Text7"), EditorDocumento::formatoImporto(5.64));
    EXPECT_EQ(testo(f, "Text6"), EditorDocumento::formatoImporto(0));
    EXPECT_EQ(testo(f, "Text8"), EditorDocumento::formatoImporto(0));
    EXPECT_EQ(testo(f, "Text4"), "RD") << "loaded though hidden";
    EXPECT_EQ(testo(f, "Text18"), "10:15");
    EXPECT_EQ(f.findChild<CasellaData*>("Cal3")->valore(), QDate(2025, 3, 11));
    EXPECT_EQ(cella(f.Fg1, 1, "CodConto"), ricevuta() ? "2.001" : "1.001");

    EXPECT_EQ(f.Fg1->Cols(), ricevuta() ? 21 : 22);
    const int peso = f.Fg1->ColIndex("Peso");
    if (ricevuta()) {
        EXPECT_LT(peso, 0);
    } else {
        EXPECT_TRUE(peso >= 0 && f.Fg1->ColHidden(peso));
    }

    QStringList schede;
    auto* tab = f.findChild<QTabWidget*>();
    ASSERT_NE(tab, nullptr);
    for (int i = 0; i < tab->count(); ++i)
        schede << tab->tabText(i);
    QStringList attese = {"Dettaglio", "Generale", "Spese", "Trasporto"};
    if (!ricevuta())
        attese << "Indirizzi";
    EXPECT_EQ(schede, attese);

    // The payment row is never seen and its button never enabled, in edit mode either.
    premi(f, 1);
    ASSERT_TRUE(f.inModifica());
    for (const char* nome : {"Text4", "Text5", "Command2"}) {
        ASSERT_NE(f.controllo(nome), nullptr) << nome;
        EXPECT_FALSE(f.controllo(nome)->isVisibleTo(&f)) << nome;
    }
    EXPECT_FALSE(f.controllo("Command2")->isEnabled());
    EXPECT_TRUE(f.controllo("Text42")->isEnabled()) << "the warehouse";
    QStringList pannelli;
    for (QLabel* l : f.findChild<QStatusBar*>("ActiveBar23")->findChildren<QLabel*>())
        pannelli << l->text();
    EXPECT_EQ(pannelli, QStringList({"INS", "CAPS", "NUM", "SCRL"}));
    // The rows menu has no price lists.
    for (QAction* a : f.Fg1->findChildren<QAction*>())
        EXPECT_NE(a->text(), "Listini Articolo");
    chiudi(f);
}

TEST_P(NoteCreditoProva, IlNodoDellaFinestraPrincipaleApreLaNota) {
    nota(41);
    QPointer<Principale> principale;
    QPointer<EditorDocumento> f;
    apriDallaPrincipale(principale, f);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(principale->Fg1->Rows(), 2);
    doppioClic(principale->Fg1, 1);
    ASSERT_TRUE(f);
    EXPECT_EQ(testo(*f, "Text3"), "000003");
    EXPECT_EQ(testo(*f, "Text7"), EditorDocumento::formatoImporto(5.64));
    delete principale.data();
}

TEST_P(NoteCreditoProva, LaParteRiempieIlPagamentoSoloSeVuoto) {
    sql("INSERT INTO TAB_CondizioniPagamentoHead (CodPagamento, Descrizione, NrRate, SpeseIncasso, "
        "TipoGestioneIva) VALUES ('BB', 'Bonifico', 1, 0, 0)");
    EditorDocumento& f = finestra();
    premi(f, 0);
    EXPECT_EQ(testo(f, "Text4"), "");
    sceltaCliente(f);
    EXPECT_EQ(testo(f, "Text4"), "RD");
    // Another party with its own terms: a filled box keeps its code.
    sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente, Fornitore, FineValidita) "
        "VALUES (30, 'Verdi Snc', 1, 1, 0)");
    sql(QString("INSERT INTO %1 (IDAnagrafica, CodPagamento) VALUES (30, 'RD')").arg(profilo().tabellaParte));
    casella(f, "Text4")->setText("BB");
    QStringList viste;
    sceltaBrowser(viste, "Verdi Snc", "RagioneSociale");
    f.findChild<QPushButton*>("Command1")->click();
    EXPECT_EQ(testo(f, "Text1"), "Verdi Snc");
    EXPECT_EQ(testo(f, "Text4"), "BB") << "a filled box keeps its code";
    chiudi(f);
}

TEST_P(NoteCreditoProva, F4SenzaParteApreLaSchedaDiChiaveMinima) {
    sql(QString("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente, Fornitore, FineValidita) "
                "VALUES (20, 'Ultima', 1, 1, 0)"));
    sql(QString("INSERT INTO %1 (IDAnagrafica) VALUES (20)").arg(profilo().tabellaParte));
    QPointer<SchedaParte> scheda;
    SchedaParte::registra(ricevuta() ? "AnagraficaFornitori" : "AnagraficaClienti", scheda);
    EditorDocumento& f = finestra();
    premi(f, 0);
    QTest::keyClick(casella(f, "Text1"), Qt::Key_F4);
    ASSERT_TRUE(scheda);
    ASSERT_EQ(scheda->aperte.size(), 1);
    EXPECT_TRUE(scheda->aperte[0].startsWith(ricevuta() ? "9:" : "1:")) << scheda->aperte[0].toStdString();
    delete scheda.data();
    chiudi(f);
}

TEST_P(NoteCreditoProva, NumeroPropostoSoloPerLaNotaEmessa) {
    const int anno = QDate::currentDate().year();
    nota(42, ricevuta() ? "FX/12" : "000005", QDate(anno, 2, 10));
    if (!ricevuta())
        sql(QString("INSERT INTO TAB_Numerazioni (Anno, %1) VALUES (:a, 7)").arg(serie()), {{"a", anno + 1}});
    const int numerazioni = conta("SELECT * FROM TAB_Numerazioni");
    EditorDocumento& f = finestra();
    apri(f, 42);
    premi(f, 1);
    auto* cal2 = f.findChild<CasellaData*>("Cal2");
    QFocusEvent entra(QEvent::FocusIn);
    QApplication::sendEvent(cal2, &entra);
    struct Caso {
        int anno;
        const char* emessa;
    };
    for (const Caso& c : {Caso{anno + 1, "000008"}, Caso{anno, "000008"}}) {
        cal2->impostaValore(QDate(c.anno, 1, 15));
        EXPECT_EQ(testo(f, "Text3"), ricevuta() ? "FX/12" : c.emessa) << c.anno;
    }
    EXPECT_EQ(conta("SELECT * FROM TAB_Numerazioni"), numerazioni) << "no numbering row created";
    if (!ricevuta()) {
        EXPECT_EQ(contatore(anno + 1), "7") << "nothing taken";
    }
    EXPECT_EQ(valore(QString("SELECT NumeroDocumento FROM %1 WHERE IDDoc = 42").arg(tabelle().testa)),
              ricevuta() ? "FX/12" : "000005");
    // The issued number takes six characters at most; the supplier's has no limit.
    scrivi(f, "Text3", "1234567890");
    EXPECT_EQ(testo(f, "Text3"), ricevuta() ? "1234567890" : "123456");
    chiudi(f);
}

TEST_P(NoteCreditoProva, ImportiDelleRighe) {
    struct Caso {
        const char* qta;
        const char* prezzo;
        const char* sconto1;
        const char* sconto2;
        const char* iva;
        double imponibile, imposta, totale;
        double box6, box7, box8;
    };
    for (const Caso& c : {Caso{"3", "10", "10", "5", "22", 25.65, 5.643, 31.293, 25.65, 5.64, 31.29},
                          Caso{"1", "0,125", "", "", "", 0.13, 0, 0.13, 0.13, 0, 0.13}}) {
        SCOPED_TRACE(c.qta);
        if (conta("SELECT * FROM MAG_Head") == 0) {
            // Enough stock: the received window's check stays silent.
            sql("INSERT INTO MAG_Head (IDMovMag, CodCausale, CodDep) VALUES (1, 'CAR', '01')");
            sql("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Qta) VALUES (1, 1, 'ART1', 100)");
        }
        EditorDocumento& f = finestra();
        nuovaConArticolo(f);
        // The proposed price: the item's sale price in both windows, in its base unit.
        EXPECT_DOUBLE_EQ(numeroCella(f, 1, "ValoreUnitario"), 10);
        EXPECT_EQ(cella(f.Fg1, 1, "UnMis"), "PZ");
        scriviCella(f.Fg1, 1, "Qta", c.qta);
        scriviCella(f.Fg1, 1, "ValoreUnitario", c.prezzo);
        if (*c.sconto1)
            scriviCella(f.Fg1, 1, "Sconto1 %", c.sconto1);
        if (*c.sconto2)
            scriviCella(f.Fg1, 1, "Sconto2 %", c.sconto2);
        if (!*c.iva) {
            f.Fg1->setTextMatrix(1, f.Fg1->ColIndex("CodIVA"), "");
            scriviCella(f.Fg1, 1, "Qta", c.qta);
        }
        EXPECT_NEAR(numeroCella(f, 1, "Imponibile"), c.imponibile, 1e-9);
        EXPECT_NEAR(numeroCella(f, 1, "Imposta"), c.imposta, 1e-9);
        EXPECT_NEAR(numeroCella(f, 1, "Totale"), c.totale, 1e-9);
        EXPECT_EQ(testo(f, "Text6"), EditorDocumento::formatoImporto(c.box6));
        EXPECT_EQ(testo(f, "Text7"), EditorDocumento::formatoImporto(c.box7));
        EXPECT_EQ(testo(f, "Text8"), EditorDocumento::formatoImporto(c.box8));
        chiudi(f);
    }
}

TEST_P(NoteCreditoProva, QuantitaImportabileEDisponibilita) {
    // The source invoice's row 1: 10 invoiced, 5 already credited.
    const TabelleDocumento t = tabelle();
    sql(QString("INSERT INTO %1 (IDDoc, TipoDocumento, IDAnagrafica, NumeroDocumento) VALUES (70, :t, 1, '7')")
            .arg(t.testa),
        {{"t", ricevuta() ? 13 : 4}});
    sql(QString("INSERT INTO %1 (IDDoc, IDRiga, TipoRiga, CodArt, Qta, QtaFatturata) VALUES (70, 1, 1, 'ART1', "
                "10, 5)")
            .arg(t.righe));
    // ART1: 4 loaded, 1 unloaded.
    for (auto [id, causale, qta] : {std::tuple{1, "CAR", 4}, std::tuple{2, "SCAR", 1}}) {
        sql("INSERT INTO MAG_Head (IDMovMag, CodCausale, CodDep) VALUES (:id, :c, '01')", {{"id", id}, {"c", causale}});
        sql("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Qta) VALUES (:id, 1, 'ART1', :q)",
            {{"id", id}, {"q", qta}});
    }
    EditorDocumento& f = finestra();
    nuovaConArticolo(f);
    for (auto [qta, avviso] : {std::pair{"3", false}, std::pair{"5", true}}) {
        RisposteProva r;
        scriviCella(f.Fg1, 1, "Qta", qta);
        EXPECT_EQ(cella(f.Fg1, 1, "Qta"), qta);
        if (!avviso || !ricevuta()) {
            EXPECT_TRUE(r.richieste.isEmpty()) << qta;
            continue;
        }
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, "Magazzino");
        EXPECT_EQ(r.richieste[0].intestazione, "Quantità non disponibile:");
        EXPECT_EQ(r.richieste[0].testo, "E' stata superata la quantità disponibile dell'articolo selezionato\r\n"
                                        "Sono disponibili 3 unità dell'articolo selezionato");
    }
    // The row as the import appends it: linked to the invoice's row 1, capped at its 5 open units.
    f.Fg1->setValueMatrix(1, f.Fg1->ColIndex("LinkDocHead"), 70);
    f.Fg1->setValueMatrix(1, f.Fg1->ColIndex("LinkDocRow"), 1);
    {
        RisposteProva r;
        scriviCella(f.Fg1, 1, "Qta", "7");
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, titolo());
        EXPECT_EQ(r.richieste[0].intestazione, "Superata la quantità importabile da Fattura");
        EXPECT_EQ(r.richieste[0].testo,
                  "La riga è stata importata da Fattura\r\n- La quantità importabile è di 5 unità");
    }
    EXPECT_EQ(cella(f.Fg1, 1, "Qta"), "5");
    chiudi(f);
}

TEST_P(NoteCreditoProva, TastiInsEF7) {
    // Rows 1-5 of the note; the other family's document with the same key keeps its rows.
    nota(50);
    const TabelleDocumento t = tabelle();
    for (int r = 3; r <= 5; ++r)
        sql(QString("INSERT INTO %1 (IDDoc, IDRiga, TipoRiga, Descrizione) VALUES (50, :r, 3, :d)").arg(t.righe),
            {{"r", r}, {"d", QString("riga %1").arg(r)}});
    const QString altre = ricevuta() ? "VEN_Rows" : "ACQ_Rows";
    for (int r = 1; r <= 3; ++r)
        sql(QString("INSERT INTO %1 (IDDoc, IDRiga, TipoRiga, Descrizione) VALUES (50, :r, 3, 'altra')").arg(altre),
            {{"r", r}});
    sql("INSERT INTO Note (IDDoc, IDRiga, TipoTab, NoteArticoli) VALUES (50, 3, 1, 'Rovere')");
    EditorDocumento& f = finestra();
    apri(f, 50);
    ASSERT_FALSE(f.inModifica());
    tasto(f.Fg1, 2, "Descrizione", Qt::Key_Insert);
    EXPECT_EQ(valore(QString("SELECT TipoRiga FROM %1 WHERE IDDoc = 50 AND IDRiga = 3").arg(t.righe)), "3");
    EXPECT_EQ(valore(QString("SELECT Descrizione FROM %1 WHERE IDDoc = 50 AND IDRiga = 6").arg(t.righe)), "riga 5");
    EXPECT_EQ(conta(QString("SELECT * FROM %1 WHERE IDDoc = 50").arg(t.righe)), 6);
    EXPECT_EQ(conta(QString("SELECT * FROM %1 WHERE IDDoc = 50 AND IDRiga <= 3").arg(altre)), 3);
    if (ricevuta()) {
        EXPECT_EQ(valore("SELECT IDRiga FROM Note WHERE IDDoc = 50"), "3") << "the sales text stays";
    }

    // F7 on an unknown barcode; a description prefix holding a quote finds its item.
    sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, CodIVA, CodUnMisBase, PrezzoVendita, "
        "Lotto, NoMovMag, FuoriProduzione) VALUES ('Q1', 1, 'Dell''Orto', '22', 'PZ', 5, 0, 0, 0)");
    sql("INSERT INTO MAG_Head (IDMovMag, CodCausale, CodDep) VALUES (1, 'CAR', '01')");
    sql("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Qta) VALUES (1, 1, 'Q1', 100)");
    EditorDocumento& g = finestra();
    premi(g, 0);
    sceltaCliente(g);
    scriviCella(g.Fg1, 1, "Descrizione", "9999");
    {
        RisposteProva r;
        tasto(g.Fg1, 1, "Descrizione", Qt::Key_F7);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].testo, "Nessun articolo associato al codice inserito.");
    }
    EXPECT_EQ(cella(g.Fg1, 1, "Articolo"), "");
    // F5: the items whose description starts with the typed text, the first one picked.
    scriviCella(g.Fg1, 1, "Descrizione", "dell'o");
    QStringList viste;
    sceltaBrowser(viste, "Q1", "*");
    tasto(g.Fg1, 1, "Descrizione", Qt::Key_F5);
    EXPECT_EQ(viste.size(), 2) << viste.join('|').toStdString();
    EXPECT_EQ(cella(g.Fg1, 1, "Articolo"), "Q1");
    chiudi(g);
}

TEST_P(NoteCreditoProva, Validazione) {
    EditorDocumento& f = finestra();
    premi(f, 0);
    if (!ricevuta())
        sceltaCliente(f);
    casella(f, "Text4")->clear();
    RisposteProva r;
    premi(f, 3);
    ASSERT_EQ(r.richieste.size(), 1);
    EXPECT_EQ(r.richieste[0].titolo, ricevuta() ? "Note Credito da Fornitore" : "Note Credito a Cliente");
    EXPECT_EQ(r.richieste[0].testo, ricevuta() ? "Necessario il fornitore\r\nNecessario il Numero Documento\r\n"
                                                 "Inserire il Codice IVA alla riga 1\r\n"
                                               : "Inserire il Codice IVA alla riga 1\r\n")
        << "no payment-terms line";
    EXPECT_EQ(conta(QString("SELECT * FROM %1").arg(tabelle().righe)), 0);
    chiudi(f);
}

INSTANTIATE_TEST_SUITE_P(Finestre, NoteCreditoProva,
                         ::testing::Combine(::testing::ValuesIn(motoriProva()),
                                            ::testing::ValuesIn(finestreNoteCredito())),
                         nomeProvaFatture);

} // namespace
