// The credit notes' life cycle through the real windows: save with its postings (stock, journal,
// the one credit instalment), the carried quantities of imported invoices, the guards, a failing
// save and printing, on both windows (issued to customer 1 "Rossi Srl", received from supplier 9
// "Bianchi Spa") and both engines.

#include "ProvaFatture.h"

#include "ImportaDoc.h"
#include "NoteCredito/NoteCredito.h"
#include "NoteCreditoRicevute/NoteCreditoRicevute.h"
#include "Report.h"

namespace {

// ART1 without a sales unit (factor 1), stock enough in 'D1', the default warehouse; invoice A
// (key 70, '000007') of the note's party with row 1 ART1 10 of which 5 already credited and a
// text row; accompanying invoice 71 whose instalments are all collected; the year's counter of
// issued notes at 41.
class NoteCreditoSalvate : public Fatture {
protected:
    void SetUp() override {
        Fatture::SetUp();
        sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, CodIVA, CodUnMisBase, "
            "CodUnMisVend, FattoreConversione, PrezzoVendita, CostoStandard, Lotto, NoMovMag, FuoriProduzione) "
            "VALUES ('ART1', 1, 'Viti', '22', 'PZ', NULL, 1, 10, 4, 0, 0, 0)");
        sql("INSERT INTO MAG_Depositi (CodDep, Descrizione, Predefinito) VALUES ('D1', 'Sede', 1)");
        sql("INSERT INTO MAG_Head (IDMovMag, CodCausale, CodDep) VALUES (1, 'CAR', 'D1')");
        sql("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Qta) VALUES (1, 1, 'ART1', 100)");
        sql("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('04', 'Minima', 4)");
        sql("UPDATE TAB_ParametriAzienda SET CodIVABolli = '22'");
        sql(QString("INSERT INTO TAB_Numerazioni (Anno, \"5_NoteCredito\") VALUES (:a, 41)"),
            {{"a", QDate::currentDate().year()}});
        const TabelleDocumento t = tabelle();
        sql(QString("INSERT INTO %1 (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento) "
                    "VALUES (70, :t, :p, :d, '000007')")
                .arg(t.testa),
            {{"t", ricevuta() ? 13 : 4}, {"p", parte()}, {"d", QDate(2025, 6, 3)}});
        sql(QString("INSERT INTO %1 (IDDoc) VALUES (70)").arg(t.piede));
        sql(QString("INSERT INTO %1 (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, Qta, QtaFatturata, "
                    "ValoreUnitario, CodIVA, CodConto, Imponibile, Imposta, Totale, FattoreConversione) VALUES "
                    "(70, 1, 1, 'ART1', 'Viti', 10, 5, 10, '22', :c, 100, 22, 122, 1)")
                .arg(t.righe),
            {{"c", profilo().contoRighe}});
        sql(QString("INSERT INTO %1 (IDDoc, IDRiga, TipoRiga, Descrizione) VALUES (70, 2, 3, 'Consegna')")
                .arg(t.righe));
        sql("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento) "
            "VALUES (171, 22, 1, :d, '000008')",
            {{"d", QDate(2025, 6, 4)}});
        sql("INSERT INTO VEN_Rows (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, Qta, QtaFatturata, "
            "ValoreUnitario, CodIVA, CodConto, Imponibile, Imposta, Totale, FattoreConversione) VALUES "
            "(171, 1, 1, 'ART1', 'Viti', 4, 0, 10, '22', '1.001', 40, 8.8, 48.8, 1)");
        sql("INSERT INTO Scadenze (IDScadenza, IDDoc, NrRata, TipoAnagrafica, IDAnagrafica, ImportoDare, "
            "ImportoAvere) VALUES (500, 171, 1, 1, 1, 48.8, 48.8)");
        registraImportaDoc();
        Report::impostaSceltaFilePdf({});
    }
    bool ricevuta() const { return tipo() == 25; }
    int parte() const { return ricevuta() ? 9 : 1; }
    int lato() const { return ricevuta() ? 2 : 1; }
    // The due and the settled column of the note's instalment side.
    QString dovuto() const { return ricevuta() ? "ImportoAvere" : "ImportoDare"; }
    QString saldato() const { return ricevuta() ? "ImportoDare" : "ImportoAvere"; }
    double numero(const QString& s, const Parametri& p = {}) { return valore(s, p).toDouble(); }
    // The year's counter of issued notes (the received note has none of its own).
    QString contatore() {
        return valore("SELECT \"5_NoteCredito\" FROM TAB_Numerazioni WHERE Anno = :a",
                      {{"a", QDate::currentDate().year()}});
    }

    // A new note with its party, the supplier's number typed in the received one, and ART1 on
    // row 1 as `qta` at `prezzo` less the two discounts.
    void nuovaNota(EditorDocumento& f, const QString& qta, const QString& prezzo, const QString& sconto1 = {},
                   const QString& sconto2 = {}) {
        premi(f, 0);
        sceltaCliente(f);
        if (ricevuta())
            scrivi(f, "Text3", "FX/12");
        scriviCella(f.Fg1, 1, "Descrizione", "ART1");
        tasto(f.Fg1, 1, "Descrizione", Qt::Key_Return);
        scriviCella(f.Fg1, 1, "Qta", qta);
        scriviCella(f.Fg1, 1, "ValoreUnitario", prezzo);
        if (!sconto1.isEmpty())
            scriviCella(f.Fg1, 1, "Sconto1 %", sconto1);
        if (!sconto2.isEmpty())
            scriviCella(f.Fg1, 1, "Sconto2 %", sconto2);
    }
    // The one message a tool shows, answered with `risposta`.
    Messaggi::Richiesta unMessaggio(EditorDocumento& f, int strumento, int risposta = Messaggi::OK) {
        RisposteProva r({risposta});
        premi(f, strumento);
        EXPECT_EQ(r.richieste.size(), 1);
        return r.richieste.value(0);
    }
    // Opens the import window of tool `strumento` and double-clicks the source of key `sorgente`.
    void importa(EditorDocumento& f, int strumento, int sorgente, QList<int> risposte = {}) {
        RisposteProva r(risposte);
        premi(f, strumento);
        ASSERT_TRUE(imp);
        int riga = 0;
        for (int i = 1; i < imp->Fg1->Rows(); ++i)
            if (imp->Fg1->TextMatrix(i, imp->Fg1->ColIndex("IDDoc")).toInt() == sorgente)
                riga = i;
        ASSERT_GT(riga, 0) << "source " << sorgente << " not listed";
        doppioClic(imp->Fg1, riga);
        imp->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        richieste = r.richieste;
    }
    // The note's layout, as copied beside the test's program.
    QString layout() const {
        return ricevuta() ? "Rpt/Fincati/NoteCreditoRicevute/NotaCredRic.rpt"
                          : "Rpt/Fincati/FattureEmesse/Fattura.rpt";
    }
    // "Stampa" (the issued note on "Fattura.rpt"): the printed pages as text, none without a viewer.
    QStringList stampa(EditorDocumento& f) {
        if (!ricevuta())
            f.fincati->setCurrentIndex(f.fincati->findText("Fattura.rpt"));
        premi(f, 6);
        Report* r = Report::aperta();
        return r ? pagineDelPdf(r->pdf()) : QStringList();
    }
    double qtaPresaA() {
        return numero(QString("SELECT QtaFatturata FROM %1 WHERE IDDoc = 70 AND IDRiga = 1").arg(tabelle().righe));
    }
    // The posting keys of note `id`: movement, journal entry, instalment.
    QString chiaviRegistrazioni(qlonglong id) {
        const Parametri p{{"id", id}};
        return valore("SELECT IDMovMag FROM MAG_Head WHERE IDDoc = :id AND CodCausale <> 'CAR'", p) + "|" +
               valore("SELECT IDPrimaNota FROM PrimaNota_Head WHERE IDDoc = :id", p) + "|" +
               valore(QString("SELECT IDScadenza FROM Scadenze WHERE IDDoc = :id AND TipoAnagrafica = %1").arg(lato()),
                      p);
    }

    QList<Messaggi::Richiesta> richieste;
};

// Every stored value of a first save, per window; saved again unchanged, nothing moves; the VAT
// code changed, the footer keeps no stale slot.
TEST_P(NoteCreditoSalvate, PrimoSalvataggioConLeRegistrazioni) {
    struct Atteso {
        const char* qta;
        const char* prezzo;
        const char* sconto1;
        const char* sconto2;
        const char* numero;
        double imponibile, imposta, totale;
        const char* causaleMag;
        double valUnit;
        const char* causalePN;
        const char* riga; // TipoRiga|CodConto|IDCliFor|Descrizione
        double dare, avere;
        const char* annotazioni;
    };
    const Atteso a = ricevuta()
                         ? Atteso{"2", "24", "", "", "FX/12", 48, -10.56, 58.56, "NCR", 24, "NR",
                                  "2|2.001|9|Bianchi Spa", 0, 58.56, "Nota Credito Ricevuta N° FX/12"}
                         : Atteso{"3", "10", "10", "5", "000042", 25.65, -5.64, 31.29, "NC", 10,
                                  "NE", "1|1.001|1|Rossi Srl", 31.29, 0, "Nota Credito N° 000042"};
    const QString numerazioni = valore("SELECT COUNT(*) || '|' || COALESCE(SUM(\"4_FattureEmesse\"), 0) FROM "
                                       "TAB_Numerazioni");
    EditorDocumento& f = finestra();
    nuovaNota(f, a.qta, a.prezzo, a.sconto1, a.sconto2);
    ASSERT_EQ(salva(f), QStringList());
    ASSERT_FALSE(f.inModifica());
    const qlonglong id = DocumentiVendita::chiave(f.ID);
    const Parametri p{{"id", id}};
    const TabelleDocumento t = tabelle();
    EXPECT_EQ(valore(QString("SELECT TipoDocumento || '|' || NumeroDocumento || '|' || CodDep FROM %1 WHERE "
                             "IDDoc = :id")
                         .arg(t.testa),
                     p),
              QString("%1|%2|D1").arg(tipo()).arg(a.numero));
    EXPECT_EQ(testo(f, "Text3"), a.numero);
    for (auto [colonna, v] : {std::pair{"TotImponibile", a.imponibile}, std::pair{"TotImposta", a.imposta},
                              std::pair{"TotDocumento", a.totale}})
        EXPECT_NEAR(numero(QString("SELECT %1 FROM %2 WHERE IDDoc = :id").arg(colonna, t.testa), p), v, 1e-9)
            << colonna;
    EXPECT_EQ(contatore(), ricevuta() ? "41" : "42");
    EXPECT_EQ(valore(QString("SELECT CodIVA1 FROM %1 WHERE IDDoc = :id").arg(t.piede), p), "22");
    for (const char* colonna : {"Imponibile1", "Aliquota1"}) {
        const QString v = valore(QString("SELECT %1 FROM %2 WHERE IDDoc = :id").arg(colonna, t.piede), p);
        if (ricevuta())
            EXPECT_EQ(v, "<null>") << colonna << ": codes only";
        else
            EXPECT_NEAR(v.toDouble(), QString(colonna) == "Imponibile1" ? 25.65 : 5.643, 1e-9) << colonna;
    }

    const QString mov = valore("SELECT IDMovMag FROM MAG_Head WHERE IDDoc = :id", p);
    EXPECT_EQ(valore("SELECT CodCausale || '|' || CodDep || '|' || NumDoc || '|' || IDAnagrafica FROM MAG_Head "
                     "WHERE IDDoc = :id",
                     p),
              QString("%1|D1|%2|%3").arg(a.causaleMag, a.numero).arg(parte()));
    EXPECT_NEAR(numero("SELECT Totale FROM MAG_Head WHERE IDDoc = :id", p), a.totale, 1e-9);
    ASSERT_EQ(conta("SELECT * FROM MAG_Rows WHERE IDMovMag = :m", {{"m", mov}}), 1);
    EXPECT_NEAR(numero("SELECT Qta FROM MAG_Rows WHERE IDMovMag = :m", {{"m", mov}}), QString(a.qta).toDouble(),
                1e-9);
    EXPECT_NEAR(numero("SELECT ValUnit FROM MAG_Rows WHERE IDMovMag = :m", {{"m", mov}}), a.valUnit, 1e-9);
    EXPECT_NEAR(numero("SELECT ImpRiga FROM MAG_Rows WHERE IDMovMag = :m", {{"m", mov}}), a.imponibile, 1e-9);

    EXPECT_EQ(valore("SELECT CodCausale || '|' || NumeroDocumento || '|' || TipoCliFor || '|' || Protocollo "
                     "FROM PrimaNota_Head WHERE IDDoc = :id",
                     p),
              QString("%1|%2|%3|0").arg(a.causalePN, a.numero).arg(lato()));
    ASSERT_EQ(conta("SELECT c.* FROM PrimaNota_Cont c JOIN PrimaNota_Head h ON h.IDPrimaNota = c.IDPrimaNota "
                    "WHERE h.IDDoc = :id",
                    p),
              1);
    const QString linea = "SELECT c.%1 FROM PrimaNota_Cont c JOIN PrimaNota_Head h ON h.IDPrimaNota = c.IDPrimaNota "
                          "WHERE h.IDDoc = :id";
    EXPECT_EQ(valore(linea.arg("TipoRiga || '|' || c.CodConto || '|' || c.IDCliFor || '|' || c.Descrizione"), p),
              a.riga);
    EXPECT_NEAR(numero(linea.arg("ImportoDare"), p), a.dare, 1e-9);
    EXPECT_NEAR(numero(linea.arg("ImportoAvere"), p), a.avere, 1e-9);

    ASSERT_EQ(conta("SELECT * FROM Scadenze WHERE IDDoc = :id", p), 1);
    const QString rata = "SELECT %1 FROM Scadenze WHERE IDDoc = :id";
    EXPECT_EQ(valore(rata.arg("TipoAnagrafica || '|' || NrRata || '|' || IDTipologiaPagamento || '|' || "
                              "NumeroDocumento || '|' || IDAnagrafica"),
                     p),
              QString("%1|1|2|%2|%3").arg(lato()).arg(a.numero).arg(parte()));
    EXPECT_EQ(valore(rata.arg("DataScadenza"), p).left(10), QDate::currentDate().toString(Qt::ISODate));
    EXPECT_NEAR(numero(rata.arg(dovuto()), p), -(a.imponibile - a.imposta), 1e-9);
    EXPECT_EQ(valore(rata.arg("Annotazioni"), p), QString::fromUtf8(a.annotazioni));

    // Saved again unchanged: the same number and posting keys, the counter left alone.
    const QString chiavi = chiaviRegistrazioni(id);
    premi(f, 1);
    ASSERT_EQ(salva(f), QStringList());
    EXPECT_EQ(contatore(), ricevuta() ? "41" : "42");
    EXPECT_EQ(chiaviRegistrazioni(id), chiavi);
    EXPECT_EQ(conta("SELECT * FROM Scadenze WHERE IDDoc = :id", p), 1);

    // The row's VAT code changed: the footer is written whole, without the old code.
    premi(f, 1);
    f.Fg1->setTextMatrix(1, f.Fg1->ColIndex("CodIVA"), "04");
    scriviCella(f.Fg1, 1, "Qta", a.qta);
    ASSERT_EQ(salva(f), QStringList());
    EXPECT_EQ(valore(QString("SELECT CodIVA1 || '|' || COALESCE(CodIVA2, '') FROM %1 WHERE IDDoc = :id")
                         .arg(t.piede),
                     p),
              "04|");
    EXPECT_EQ(valore("SELECT COUNT(*) || '|' || COALESCE(SUM(\"4_FattureEmesse\"), 0) FROM TAB_Numerazioni"),
              numerazioni)
        << "no other counter moves";
}

// Collection costs with VAT and stamp duty: the stored total and the instalment leave the stamp
// out, the journal line and the movement carry it.
TEST_P(NoteCreditoSalvate, SpeseNeiTotaliENelleRegistrazioni) {
    EditorDocumento& f = finestra();
    nuovaNota(f, "1", "100");
    scrivi(f, "Text13", "10");
    scrivi(f, "Text12", "2");
    EXPECT_EQ(testo(f, "Text6"), EditorDocumento::formatoImporto(110));
    EXPECT_EQ(testo(f, "Text7"), EditorDocumento::formatoImporto(24.2));
    EXPECT_EQ(testo(f, "Text8"), EditorDocumento::formatoImporto(136.2));
    ASSERT_EQ(salva(f), QStringList());
    const Parametri p{{"id", DocumentiVendita::chiave(f.ID)}};
    const TabelleDocumento t = tabelle();
    EXPECT_NEAR(numero(QString("SELECT TotImposta FROM %1 WHERE IDDoc = :id").arg(t.testa), p), -24.2, 1e-9);
    EXPECT_NEAR(numero(QString("SELECT TotDocumento FROM %1 WHERE IDDoc = :id").arg(t.testa), p), 134.2, 1e-9);
    EXPECT_NEAR(numero(QString("SELECT %1 FROM Scadenze WHERE IDDoc = :id").arg(dovuto()), p), -134.2, 1e-9);
    EXPECT_NEAR(numero("SELECT c.ImportoDare + c.ImportoAvere FROM PrimaNota_Cont c JOIN PrimaNota_Head h ON "
                       "h.IDPrimaNota = c.IDPrimaNota WHERE h.IDDoc = :id",
                       p),
                136.2, 1e-9);
    EXPECT_NEAR(numero("SELECT TotImposta FROM PrimaNota_Head WHERE IDDoc = :id", p), 24.2, 1e-9);
    EXPECT_NEAR(numero("SELECT Totale FROM MAG_Head WHERE IDDoc = :id", p), 136.2, 1e-9);
    EXPECT_EQ(testo(f, "Text7"), EditorDocumento::formatoImporto(24.2)) << "shown positive once reloaded";
}

// Import of invoice A: its open quantity and text row with the reference row, carried at the
// first save only, refused a second time, its row not removable later, given back at the delete.
TEST_P(NoteCreditoSalvate, ImportazioneDiUnaFatturaEQuantitaRiportate) {
    EditorDocumento& f = finestra();
    premi(f, 0);
    // No party: refused before the import window opens.
    {
        const Messaggi::Richiesta m = unMessaggio(f, 9);
        EXPECT_EQ(m.titolo, "Importazione Fattura");
        EXPECT_EQ(m.intestazione, ricevuta() ? "Necessario il fornitore:" : "Necessario il cliente:");
        EXPECT_EQ(m.testo, QString("Occorre inserire prima il %1 per effettuare la procedura di importazione "
                                   "Fattura")
                               .arg(ricevuta() ? "fornitore" : "cliente"));
        EXPECT_FALSE(imp);
    }
    if (!ricevuta()) {
        const Messaggi::Richiesta m = unMessaggio(f, 10);
        EXPECT_EQ(m.titolo, "Importazione Fattura Accompagnatoria");
        EXPECT_FALSE(imp);
    }
    sceltaCliente(f);
    if (ricevuta())
        scrivi(f, "Text3", "FX/12");
    // A received invoice without instalments counts as paid; an invoice of kind 4 gives no notice.
    importa(f, 9, 70, ricevuta() ? QList<int>{Messaggi::OK} : QList<int>{});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(richieste.size(), ricevuta() ? 1 : 0);
    ASSERT_EQ(f.Fg1->Rows(), 4) << "the empty starting row went";
    EXPECT_EQ(cella(f.Fg1, 1, "Articolo"), "ART1");
    EXPECT_DOUBLE_EQ(f.Fg1->ValueMatrix(1, f.Fg1->ColIndex("Qta")), 5);
    EXPECT_EQ(cella(f.Fg1, 1, "LinkDocHead") + "/" + cella(f.Fg1, 1, "LinkDocRow"), "70/1");
    EXPECT_EQ(cella(f.Fg1, 2, "Descrizione"), "Consegna");
    EXPECT_TRUE(cella(f.Fg1, 3, "Descrizione").startsWith(QString::fromUtf8("Rif. Fattura N° 000007 del ")))
        << cella(f.Fg1, 3, "Descrizione").toStdString();
    EXPECT_FALSE(f.controllo("Command1")->isEnabled());

    // Imported twice in one edit: refused.
    importa(f, 9, 70, {Messaggi::OK});
    ASSERT_EQ(richieste.size(), 1);
    EXPECT_EQ(richieste[0].intestazione, "Documento Fattura già importato:");
    ASSERT_EQ(f.Fg1->Rows(), 4);
    ASSERT_EQ(salva(f), QStringList());
    EXPECT_DOUBLE_EQ(qtaPresaA(), 10);

    // A later edit: A, taken whole, is no longer offered, its row cannot go, nothing is carried twice.
    premi(f, 1);
    {
        RisposteProva r;
        premi(f, 9);
        ASSERT_TRUE(imp);
        EXPECT_EQ(imp->Fg1->Rows(), 1);
        imp->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    f.Fg1->setRow(1);
    {
        RisposteProva r({Messaggi::OK});
        f.ActiveBar22->Tools(1).trigger();
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, profilo().titoloMessaggi);
        EXPECT_EQ(r.richieste[0].intestazione, "Non è possibile eliminare la riga:");
        EXPECT_EQ(r.richieste[0].testo, "La riga è stata importata da Fattura in un'operazione precedente");
    }
    EXPECT_EQ(f.Fg1->Rows(), 4);
    ASSERT_EQ(salva(f), QStringList());
    EXPECT_DOUBLE_EQ(qtaPresaA(), 10);

    // Deleted: A gets its 5 back.
    {
        RisposteProva r({Messaggi::OK});
        premi(f, 2);
    }
    EXPECT_DOUBLE_EQ(qtaPresaA(), 5);
}

// The notice of an invoice already settled: the accompanying invoice into the issued note, a
// received invoice whose instalments are paid into the received one.
TEST_P(NoteCreditoSalvate, AvvisoDellaFatturaGiaSaldata) {
    if (ricevuta())
        sql("INSERT INTO Scadenze (IDScadenza, IDDoc, NrRata, TipoAnagrafica, IDAnagrafica, ImportoDare, "
            "ImportoAvere) VALUES (501, 70, 1, 2, 9, 122, 122)");
    EditorDocumento& f = finestra();
    premi(f, 0);
    sceltaCliente(f);
    importa(f, ricevuta() ? 9 : 10, ricevuta() ? 70 : 171, {Messaggi::OK});
    ASSERT_EQ(richieste.size(), 1);
    EXPECT_EQ(richieste[0].titolo, profilo().titoloMessaggi);
    EXPECT_EQ(richieste[0].testo, ricevuta() ? "Attenzione! La fattura importata è stata già pagata"
                                             : "Attenzione! La fattura importata è stata già incassata");
    EXPECT_EQ(cella(f.Fg1, 1, "Articolo"), "ART1");
}

// Something settled on the note's instalment (a negative amount too): no delete, a question at
// "Modifica", and a save rewriting the instalment in place. Nothing settled: the delete removes
// every posting and gives the number back while it is the year's last.
TEST_P(NoteCreditoSalvate, GuardieEdEliminazione) {
    EditorDocumento& f = finestra();
    nuovaNota(f, "3", "10", "10", "5");
    ASSERT_EQ(salva(f), QStringList());
    const qlonglong id = DocumentiVendita::chiave(f.ID);
    const Parametri p{{"id", id}};
    const QString scadenza = valore("SELECT IDScadenza FROM Scadenze WHERE IDDoc = :id", p);
    sql(QString("UPDATE Scadenze SET %1 = -50 WHERE IDDoc = :id").arg(saldato()), p);

    const Messaggi::Richiesta rifiuto = unMessaggio(f, 2);
    EXPECT_EQ(rifiuto.titolo, profilo().titoloMessaggi);
    EXPECT_EQ(rifiuto.intestazione, "Non è possibile eliminare il documento:");
    EXPECT_EQ(rifiuto.testo, QString("Il documento presenta rate chiuse.\r\nE' possibile utilizzare lo "
                                     "scadenziario %1 per riaprire le rate.")
                                 .arg(ricevuta() ? "passivo" : "attivo"));
    EXPECT_EQ(conta(QString("SELECT * FROM %1 WHERE IDDoc = :id").arg(tabelle().testa), p), 1);

    const Messaggi::Richiesta domanda = unMessaggio(f, 1);
    EXPECT_EQ(domanda.testo, "Il documento presenta rate chiuse. Proseguire?");
    EXPECT_EQ(domanda.titolo, profilo().titoloMessaggi);
    ASSERT_TRUE(f.inModifica());
    ASSERT_EQ(salva(f), QStringList());
    EXPECT_EQ(valore("SELECT IDScadenza FROM Scadenze WHERE IDDoc = :id", p), scadenza);
    EXPECT_NEAR(numero(QString("SELECT %1 FROM Scadenze WHERE IDDoc = :id").arg(saldato()), p), -50, 1e-9);
    EXPECT_NEAR(numero(QString("SELECT %1 FROM Scadenze WHERE IDDoc = :id").arg(dovuto()), p),
                ricevuta() ? -31.29 : -31.29, 1e-9);

    // Nothing settled: deleted with every posting; the number goes back (issued).
    sql(QString("UPDATE Scadenze SET %1 = 0 WHERE IDDoc = :id").arg(saldato()), p);
    const QString mov = valore("SELECT IDMovMag FROM MAG_Head WHERE IDDoc = :id", p);
    const QString voce = valore("SELECT IDPrimaNota FROM PrimaNota_Head WHERE IDDoc = :id", p);
    {
        RisposteProva r({Messaggi::OK});
        premi(f, 2);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].testo, "Confermi la cancellazione?");
    }
    const TabelleDocumento t = tabelle();
    for (const QString& tab : {t.testa, t.piede, t.righe, QString("MAG_Head"), QString("PrimaNota_Head")})
        EXPECT_EQ(conta(QString("SELECT * FROM %1 WHERE IDDoc = :id").arg(tab), p), 0) << tab.toStdString();
    EXPECT_EQ(conta(QString("SELECT * FROM Scadenze WHERE IDDoc = :id AND TipoAnagrafica = %1").arg(lato()), p), 0);
    EXPECT_EQ(conta("SELECT * FROM MAG_Rows WHERE IDMovMag = :m", {{"m", mov}}), 0);
    EXPECT_EQ(conta("SELECT * FROM PrimaNota_Cont WHERE IDPrimaNota = :v", {{"v", voce}}), 0);
    EXPECT_EQ(contatore(), "41");
}

// The issued note's number goes back only while it is the year's last.
TEST_P(NoteCreditoSalvate, IlNumeroTornaSoloSeUltimo) {
    if (ricevuta())
        GTEST_SKIP() << "the received note takes no number";
    EditorDocumento& f = finestra();
    nuovaNota(f, "1", "10");
    ASSERT_EQ(salva(f), QStringList());
    ASSERT_EQ(testo(f, "Text3"), "000042");
    const qlonglong id = DocumentiVendita::chiave(f.ID);
    sql("UPDATE VEN_Head SET NumeroDocumento = '000040' WHERE IDDoc = :id", {{"id", id}});
    {
        RisposteProva r({Messaggi::OK});
        premi(f, 2);
    }
    EXPECT_EQ(conta("SELECT * FROM VEN_Head WHERE IDDoc = :id", {{"id", id}}), 0);
    EXPECT_EQ(contatore(), "42");
}

// A failure in the journal step: nothing of the save stays, counter included, and the window
// stays in edit mode with its rows.
TEST_P(NoteCreditoSalvate, UnGuastoNelSalvataggioNonLasciaTracce) {
    EditorDocumento& f = finestra();
    nuovaNota(f, "3", "10");
    const QStringList prima = tracce();
    rifiuta("PrimaNota_Cont", "INSERT");
    const QStringList messaggi = salva(f);
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(messaggi[0].contains("scrittura rifiutata")) << messaggi[0].toStdString();
    EXPECT_EQ(tracce(), prima);
    EXPECT_EQ(contatore(), "41");
    EXPECT_TRUE(f.inModifica());
    EXPECT_EQ(f.Fg1->Rows(), 2);
    EXPECT_EQ(testo(f, "Text3"), ricevuta() ? "FX/12" : "");
    // Mended, the same edit saves.
    rifiuta("PrimaNota_Cont", "INSERT", false);
    ASSERT_EQ(salva(f), QStringList());
    EXPECT_EQ(conta("SELECT * FROM PrimaNota_Cont"), 1);
}

// The record toolbar through the life cycle: tools 0-9 (the received note has the same table).
TEST_P(NoteCreditoSalvate, StatiDellaBarra) {
    EditorDocumento& f = finestra();
    auto stato = [&f] {
        QString s;
        for (int i = 0; i <= 9; ++i)
            s += f.ActiveBar21->Tools(i).isEnabled() ? '1' : '0';
        return s;
    };
    struct Passo {
        const char* nome;
        std::function<void()> azione;
        const char* atteso; // tools 0..9
    };
    const std::vector<Passo> passi = {
        {"Nuovo",
         [&] {
             premi(f, 0);
             // Both dates today, the default warehouse, the family's account on the first row; the
             // number box open only for the supplier's number.
             EXPECT_EQ(testo(f, "Text42"), "D1");
             for (const char* data : {"Cal2", "Cal3"})
                 EXPECT_EQ(f.findChild<CasellaData*>(data)->valore(), QDate::currentDate()) << data;
             EXPECT_EQ(cella(f.Fg1, 1, "CodConto"), ricevuta() ? "2.001" : "1.001");
             EXPECT_EQ(f.controllo("Text3")->isEnabled(), ricevuta());
         },
         "0001100001"},
        {"Salva rifiutato",
         [&] {
             RisposteProva r({Messaggi::OK});
             premi(f, 3);
         },
         "0001100001"},
        {"Salva",
         [&] {
             sceltaCliente(f);
             if (ricevuta())
                 scrivi(f, "Text3", "FX/12");
             scriviCella(f.Fg1, 1, "Descrizione", "ART1");
             tasto(f.Fg1, 1, "Descrizione", Qt::Key_Return);
             ASSERT_EQ(salva(f), QStringList());
         },
         "1110001110"},
        {"Modifica", [&] { premi(f, 1); }, "0001100001"},
        {"Annulla annullato",
         [&] {
             RisposteProva r({Messaggi::Annulla});
             premi(f, 4);
             EXPECT_EQ(r.richieste.value(0).titolo, profilo().nomeFinestra);
         },
         "0001100001"},
        {"Annulla",
         [&] {
             RisposteProva r({Messaggi::OK});
             premi(f, 4);
             EXPECT_EQ(r.richieste.value(0).testo, "Si desidera annullare l'operazione?");
         },
         "1110001110"},
    };
    for (const Passo& passo : passi) {
        passo.azione();
        EXPECT_EQ(stato(), passo.atteso) << passo.nome;
    }
    EXPECT_EQ(f.ActiveBar21->Tools(9).Caption(), "Importa Fattura");
    EXPECT_EQ(f.ActiveBar21->Tools(9).Name(), ricevuta() ? "Importa" : "ImportaFattura");
    EXPECT_EQ(f.ActiveBar21->esiste(10), !ricevuta());
    EXPECT_EQ(f.ActiveBar21->esiste(23), !ricevuta());
    EXPECT_TRUE(f.ActiveBar21->esiste(22));
}

// "Stampa": the issued note on the chosen invoice layout through Report_IdFatture, kept as the
// default; the received note on its one fixed layout.
TEST_P(NoteCreditoSalvate, Stampa) {
    ASSERT_TRUE(copiaModello(layout()));
    EditorDocumento& f = finestra();
    nuovaNota(f, "3", "10");
    importa(f, 9, 70);
    ASSERT_EQ(salva(f), QStringList());
    const qlonglong id = DocumentiVendita::chiave(f.ID);
    const QStringList pagine = stampa(f);
    ASSERT_EQ(pagine.size(), 1) << "pdftotext (poppler-utils) must read the PDF";
    const QString t = pagine[0];
    EXPECT_TRUE(t.contains(ricevuta() ? "Nota di credito ricevuta" : "Nota di credito")) << t.toStdString();
    EXPECT_TRUE(t.contains(ricevuta() ? "FX/12" : "000042")) << t.toStdString();
    EXPECT_TRUE(t.contains(QString::fromUtf8("A storno di: Fattura N° 000007 del 03/06/2025"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QRegularExpression("Totale IVA\\s+€ 17,60"))) << "the VAT shown positive";
    if (!ricevuta()) {
        EXPECT_EQ(valore("SELECT COUNT(*) || '|' || MIN(IDDoc) FROM Report_IdFatture"),
                  QString("1|%1").arg(id));
        EXPECT_EQ(valore("SELECT \"5_NoteCredito\" FROM Report_Default"), "Fattura.rpt");
    }
}

// Whole amounts print with their cents on either engine: the VAT turned positive, the VAT
// summary and the totals.
TEST_P(NoteCreditoSalvate, StampaDegliImportiInteri) {
    ASSERT_TRUE(copiaModello(layout()));
    EditorDocumento& f = finestra();
    nuovaNota(f, "5", "10");
    ASSERT_EQ(salva(f), QStringList());
    const QStringList pagine = stampa(f);
    ASSERT_EQ(pagine.size(), 1);
    const QString t = pagine[0];
    for (const char* atteso : {"Totale imponibile\\s+€ 50,00", "Totale IVA\\s+€ 11,00",
                               "Totale documento\\s+€ 61,00", "\\n22\\s+(22,00 %\\s+)?50,00\\s+11,00\\s"})
        EXPECT_TRUE(t.contains(QRegularExpression(atteso))) << atteso << "\n" << t.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Finestre, NoteCreditoSalvate,
                         ::testing::Combine(::testing::ValuesIn(motoriProva()),
                                            ::testing::ValuesIn(finestreNoteCredito())),
                         nomeProvaFatture);

} // namespace
