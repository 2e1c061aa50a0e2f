/*
 * Checks the save of the delivery note windows end to end: head, footer, rows, stock movements and
 * the yearly numbering are read back from the database. SetUp loads the parties, warehouses, items
 * and counter; nuova types the rows, and salva presses the save button and returns the messages
 * shown. giacenza, movimenti and contatoreDDT then read the results. SalvaDDT runs on every window
 * of finestreDDT() and branches on cliente() where customer and supplier rules differ, while
 * SalvaDDTCliente runs on the first window only. Several tests save the same window more than
 * once, so later checks depend on what the earlier saves stored.
 */
#include "ProvaFatture.h"

#include <QCheckBox>

namespace {

// The save of the delivery note windows as a user drives them: rows typed in the grid, "Salva"
// pressed, the database read back. Customer 7 and supplier 9; item ART1 sold by the pack of 12
// ('CF') at 24, ART3 at 25 and ART4 at 50 (VAT 22); warehouses '01' (default, 100 of each item)
// and '02'; the year's delivery note counter at 41; expenses taxed at 22; automatic packages.
class SalvaDDT : public Fatture {
protected:
    void SetUp() override {
        Fatture::SetUp();
        sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente, FineValidita) VALUES "
            "(7, 'Alfa Srl', 1, 0)");
        sql("INSERT INTO TAB_AnagClienti (IDAnagrafica, CodPagamento) VALUES (7, 'RD')");
        sql("INSERT INTO MAG_Depositi (CodDep, Descrizione, Predefinito) VALUES ('01', 'Centrale', 1)");
        sql("INSERT INTO MAG_Depositi (CodDep, Descrizione, Predefinito) VALUES ('02', 'Esterno', 0)");
        // ART1 is sold in 'CF' with factor 12. Three cartons typed therefore move 36 pieces, and a
        // carton at 24 is 2 per piece.
        sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, CodIVA, CodUnMisBase, "
            "CodUnMisVend, "
            "FattoreConversione, PrezzoVendita, Lotto, NoMovMag, FuoriProduzione) VALUES "
            "('ART1', 1, 'Viti', '22', 'PZ', 'CF', 12, 24, 0, 0, 0)");
        for (const auto& [codice, prezzo] : {std::pair{"ART3", 25}, std::pair{"ART4", 50}})
            sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, CodIVA, CodUnMisBase, "
                "PrezzoVendita, Lotto, NoMovMag, FuoriProduzione) VALUES (:c, 1, :c, '22', 'PZ', :p, 0, 0, "
                "0)",
                {{"c", codice}, {"p", prezzo}});
        sql("INSERT INTO MAG_Head (IDMovMag, CodCausale, CodDep) VALUES (1, 'CAR', '01')");
        int riga = 0;
        // One load movement, CAR in '01', gives each item 100 pieces; riga numbers its rows 1 to
        // 3.
        for (const char* codice : {"ART1", "ART3", "ART4"})
            sql("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Qta) VALUES (1, :r, :c, 100)",
                {{"r", ++riga}, {"c", codice}});
        // NrColliAutomatico 1 lets the customer window count packages from the quantities: 3 for
        // three cartons, 5 for 4 + 1.
        sql("UPDATE TAB_ParametriAzienda SET CodIVABolli = '22', NrColliAutomatico = 1");
        // The column name starts with a digit, so it is quoted. A counter of 41 makes the next
        // customer note 000042.
        sql("INSERT INTO TAB_Numerazioni (Anno, \"3_DDTEmessi\") VALUES (:a, 41)", {{"a", anno}});
    }

    // tipo() is the document type of the window under test. 3 is the note to a customer, and any
    // other window is treated as the supplier's.
    bool cliente() const { return tipo() == 3; }
    int parte() const { return cliente() ? 7 : 9; }

    // "Nuovo", the party picked (the first of its look-up), then one typed row per item.
    void nuova(EditorDocumento& f, const QList<std::pair<QString, QString>>& righe) {
        // Button 0 starts a new document, and the party is picked before any row is typed.
        premi(f, 0);
        sceltaCliente(f);
        // An ASSERT in this void helper returns only from the helper, so the calling test carries
        // on after a failure here.
        ASSERT_EQ(testo(f, "TextIDAnag"), QString::number(parte()));
        RisposteProva avvisi; // availability notices, if any
        for (int i = 0; i < righe.size(); ++i) {
            if (i > 0)
                f.ActiveBar22->Tools(0).trigger();
            const int r = i + 1;
            scriviCella(f.Fg1, r, "Descrizione", righe[i].first);
            // Return on the description looks the item up by code, which must fill Articolo with
            // that same code.
            tasto(f.Fg1, r, "Descrizione", Qt::Key_Return);
            ASSERT_EQ(cella(f.Fg1, r, "Articolo"), righe[i].first);
            scriviCella(f.Fg1, r, "Qta", righe[i].second);
            // The supplier's price list has no price for them: the price is typed.
            if (!cliente())
                scriviCella(f.Fg1, r, "ValoreUnitario", prezzi.value(righe[i].first));
        }
    }
    // "Salva", returning the messages shown.
    static QList<Messaggi::Richiesta> salva(EditorDocumento& f) {
        // The RisposteProva collects every message the save shows, so an empty list means the save
        // went through.
        RisposteProva r;
        premi(f, 3);
        return r.richieste;
    }
    static void modifica(EditorDocumento& f) {
        RisposteProva r;
        premi(f, 1);
        ASSERT_TRUE(f.inModifica());
    }
    // Picks the destination warehouse '02', or empties the box.
    static void destinazione(EditorDocumento& f, bool piena) {
        if (!piena) {
            QTest::keyClick(casella(f, "Text36"), Qt::Key_Backspace);
            return;
        }
        // The lambda stands in for the user in the warehouse browser. Row 2 is the second data
        // row, which the tests expect to be '02'.
        Browser::impostaAzioneModale([](Browser& b) {
            b.Fg1->setRow(2);
            QTest::keyClick(b.Fg1, Qt::Key_Return);
        });
        f.findChild<QPushButton*>("Command8")->click();
        // Cleared right after the click, so a later browser is not answered by this lambda.
        Browser::impostaAzioneModale({});
    }
    double numero(const QString& s, const Parametri& p = {}) { return valore(s, p).toDouble(); }
    // Stock of an item in a warehouse.
    double giacenza(const QString& art, const QString& dep) {
        // Causals CAR, CPF, ACQ and NC add and any other subtracts; COALESCE gives 0 when there is
        // no movement. For ART1 in '01': 100 loaded, less 36 sold to a customer, leaves 64.
        return numero("SELECT COALESCE(SUM(CASE WHEN h.CodCausale IN ('CAR', 'CPF', 'ACQ', 'NC') THEN r.Qta "
                      "ELSE -r.Qta END), 0) FROM MAG_Rows r JOIN MAG_Head h ON h.IDMovMag = r.IDMovMag "
                      "WHERE r.CodArt = :a AND h.CodDep = :d",
                      {{"a", art}, {"d", dep}});
    }
    // A document's movements as "reason@warehouse:quantity", by key.
    QStringList movimenti(int id, QList<qlonglong>* chiavi = nullptr) {
        QStringList l;
        // The inner SUM totals each head's rows, so each head appears once however many rows it
        // has. Ordering by key gives the order the tests expect, SCAR before CAR in a transfer.
        RecordsetPtr rs =
            form.GetRecordset("SELECT h.IDMovMag, h.CodCausale, h.CodDep, (SELECT SUM(r.Qta) FROM MAG_Rows r "
                              "WHERE r.IDMovMag = "
                              "h.IDMovMag) AS q FROM MAG_Head h WHERE h.IDDoc = :id ORDER BY h.IDMovMag",
                              {{"id", id}});
        for (; !rs->Eof(); rs->MoveNext()) {
            l << QString("%1@%2:%3")
                     .arg(rs->testo("CodCausale"), rs->testo("CodDep"))
                     .arg(rs->Field("q").toDouble());
            // chiavi is optional. When it is given, it receives the keys in the same order as the
            // strings.
            if (chiavi)
                *chiavi << rs->Field("IDMovMag").toLongLong();
        }
        return l;
    }
    QString contatoreDDT(int a) {
        return valore("SELECT \"3_DDTEmessi\" FROM TAB_Numerazioni WHERE Anno = :a", {{"a", a}});
    }

    // The counter row and every number check use the current year, so numbering follows today's
    // date.
    const int anno = QDate::currentDate().year();
    const QHash<QString, QString> prezzi{{"ART1", "24"}, {"ART3", "25"}, {"ART4", "50"}};
};

// The delivery note to a customer only.
class SalvaDDTCliente : public SalvaDDT {};

// First save of a one-row note: 3 × 24 = 72, VAT 15,84, total 87,84. The head, footer and movement
// are read back, then a second save without changes follows.
TEST_P(SalvaDDT, PrimoSalvataggioNumeroTotaliPiedeEMovimento) {
    EditorDocumento& f = finestra();
    nuova(f, {{"ART1", "3"}});
    // The supplier's rows carry the item's base unit.
    EXPECT_EQ(cella(f.Fg1, 1, "UnMis"), cliente() ? "CF" : "PZ");
    EXPECT_EQ(testo(f, "Text8"), EditorDocumento::formatoImporto(87.84));
    EXPECT_EQ(testo(f, "Text20"), cliente() ? "3" : "") << "packages counted only where the kind asks";
    if (cliente())
        scrivi(f, "Text39", "Mario");
    const int id = int(f.ID.toLongLong());
    ASSERT_TRUE(salva(f).isEmpty());
    ASSERT_FALSE(f.inModifica());

    const Parametri k{{"id", id}};
    EXPECT_EQ(valore("SELECT TipoDocumento FROM VEN_Head WHERE IDDoc = :id", k), QString::number(tipo()));
    // The customer series goes from 41 to 42. The supplier's own column is empty in the counter
    // row, so its first number is 000001.
    const QString atteso = cliente() ? "000042" : "000001";
    EXPECT_EQ(valore("SELECT NumeroDocumento FROM VEN_Head WHERE IDDoc = :id", k), atteso);
    EXPECT_EQ(testo(f, "Text3"), atteso);
    EXPECT_EQ(contatoreDDT(anno), cliente() ? "42" : "41") << "the other series is left alone";
    if (!cliente())
        EXPECT_EQ(valore("SELECT \"13_DDTAFornitore\" FROM TAB_Numerazioni WHERE Anno = :a", {{"a", anno}}),
                  "1");
    EXPECT_DOUBLE_EQ(numero("SELECT TotImponibile FROM VEN_Head WHERE IDDoc = :id", k), 72);
    EXPECT_DOUBLE_EQ(numero("SELECT TotImposta FROM VEN_Head WHERE IDDoc = :id", k), 15.84);
    EXPECT_DOUBLE_EQ(numero("SELECT TotDocumento FROM VEN_Head WHERE IDDoc = :id", k), 87.84);
    // No amount to pay, advance, instalment print or bank on a delivery note.
    for (const char* c : {"TotDaPagare", "Acconto", "IDBanca", "IDBancaDitta", "Chiuso"})
        EXPECT_EQ(valore(QString("SELECT %1 FROM VEN_Head WHERE IDDoc = :id").arg(c), k),
                  QString(c) == "Chiuso" ? "0" : "<null>")
            << c;
    // The customer note stores CodDepDest and Suffisso empty, while the supplier note leaves them
    // NULL, shown as '-' by COALESCE.
    EXPECT_EQ(valore("SELECT COALESCE(CodDepDest, '-') FROM VEN_Head WHERE IDDoc = :id", k),
              cliente() ? "" : "-");
    EXPECT_EQ(valore("SELECT COALESCE(Suffisso, '-') FROM VEN_Head WHERE IDDoc = :id", k),
              cliente() ? "" : "-");

    // The footer by the kind's rules: packages 0 or counted to a customer, left empty to a supplier.
    EXPECT_EQ(valore("SELECT CodIVA1 FROM VEN_Footer WHERE IDDoc = :id", k), "22");
    EXPECT_DOUBLE_EQ(numero("SELECT Imponibile1 FROM VEN_Footer WHERE IDDoc = :id", k), 72);
    EXPECT_DOUBLE_EQ(numero("SELECT Aliquota1 FROM VEN_Footer WHERE IDDoc = :id", k), 15.84);
    const struct {
        const char* colonna;
        const char* cliente;
        const char* fornitore;
    } piede[] = {
        {"TotNumColli", "3", "<null>"},
        {"TotPesoNetto", "0", "<null>"},
        {"SpeseBolli", "0", "0"},
        {"IDVettore1", "<null>", "<null>"},
        {"IdVettore3", "<null>", "<null>"},
        {"BancaliATerra", "<null>", "<null>"},
        {"IDIndirizzoMerce", "<null>", "<null>"},
        {"NomeCompilatore", "Mario", "<null>"},
        {"LuogoCarico", "", "<null>"},
        {"ImportoSconto", "<null>", "<null>"},
        {"PercSconto", "<null>", "<null>"},
        {"SpeseSped", "<null>", "<null>"},
        {"IDagente", "<null>", "<null>"},
        {"Perc1", "<null>", "<null>"},
        {"ImpPerc1", "<null>", "<null>"},
        {"aspetto", "", ""},
    };
    for (const auto& c : piede) {
        const QString v = valore(QString("SELECT %1 FROM VEN_Footer WHERE IDDoc = :id").arg(c.colonna), k);
        const QString atteso = cliente() ? c.cliente : c.fornitore;
        // Expected values that start with a digit are compared as numbers; "<null>", empty and
        // text values are compared as text.
        if (atteso == "<null>" || atteso.isEmpty() || !atteso.at(0).isDigit())
            EXPECT_EQ(v, atteso) << c.colonna;
        else
            EXPECT_DOUBLE_EQ(v.toDouble(), atteso.toDouble()) << c.colonna;
    }

    // One movement out of '01' carrying the number; the customer's in the item's base unit.
    QList<qlonglong> chiavi;
    // The customer's 3 cartons move 36 pieces at 2 each (24 / 12). The supplier's row is already
    // in pieces, 3 at 24.
    EXPECT_EQ(movimenti(id, &chiavi), QStringList({cliente() ? "VEND@01:36" : "VEND@01:3"}));
    ASSERT_EQ(chiavi.size(), 1);
    const Parametri m{{"m", chiavi[0]}};
    EXPECT_EQ(valore("SELECT NumDoc FROM MAG_Head WHERE IDMovMag = :m", m), atteso);
    EXPECT_DOUBLE_EQ(numero("SELECT Totale FROM MAG_Head WHERE IDMovMag = :m", m), 87.84);
    EXPECT_EQ(valore("SELECT TipoCliFor FROM MAG_Head WHERE IDMovMag = :m", m), cliente() ? "1" : "2");
    EXPECT_EQ(valore("SELECT IDAnagrafica FROM MAG_Head WHERE IDMovMag = :m", m), QString::number(parte()));
    EXPECT_DOUBLE_EQ(numero("SELECT ValUnit FROM MAG_Rows WHERE IDMovMag = :m", m), cliente() ? 2 : 24);
    EXPECT_EQ(valore("SELECT CodUnMis FROM MAG_Rows WHERE IDMovMag = :m", m), cliente() ? "CF" : "PZ");
    // The movement row's LinkDocRow holds the note's key.
    EXPECT_EQ(valore("SELECT LinkDocRow FROM MAG_Rows WHERE IDMovMag = :m", m), QString::number(id));
    EXPECT_DOUBLE_EQ(numero("SELECT ImpRiga FROM MAG_Rows WHERE IDMovMag = :m", m), 72);
    // 100 - 36 = 64 for the customer, 100 - 3 = 97 for the supplier.
    EXPECT_DOUBLE_EQ(giacenza("ART1", "01"), cliente() ? 64 : 97);

    // A second save without changes keeps the number, the counter and both keys.
    modifica(f);
    ASSERT_TRUE(salva(f).isEmpty());
    EXPECT_EQ(f.ID.toLongLong(), id);
    EXPECT_EQ(valore("SELECT NumeroDocumento FROM VEN_Head WHERE IDDoc = :id", k), atteso);
    EXPECT_EQ(contatoreDDT(anno), cliente() ? "42" : "41");
    QList<qlonglong> dopo;
    EXPECT_EQ(movimenti(id, &dopo), QStringList({cliente() ? "VEND@01:36" : "VEND@01:3"}));
    // Equal keys show that the movement was updated in place, not deleted and written anew.
    EXPECT_EQ(dopo, chiavi);
    EXPECT_DOUBLE_EQ(giacenza("ART1", "01"), cliente() ? 64 : 97);
}

// A movement row that cannot be written makes the whole save fail and leaves nothing stored. Saved
// again, the customer's closing box marks every row as fully billed and the head as closed.
TEST_P(SalvaDDT, UnGuastoNelMovimentoNonLasciaNullaEChiudiDDTChiudeLeRighe) {
    EditorDocumento& f = finestra();
    nuova(f, {{"ART3", "4"}, {"ART3", "6"}});
    if (cliente()) {
        RisposteProva r({Messaggi::Si});
        // Ticking Check2 raises a question, which is answered Si.
        QTest::mouseClick(f.findChild<QCheckBox*>("Check2"), Qt::LeftButton);
    }
    const int id = int(f.ID.toLongLong());
    const QStringList prima = tracce();
    const QString contatorePrima = contatore(anno);
    // Every INSERT into MAG_Rows fails until this is turned off again further down.
    rifiuta("MAG_Rows", "INSERT");
    {
        const QList<Messaggi::Richiesta> m = salva(f);
        ASSERT_EQ(m.size(), 1);
        EXPECT_TRUE(m[0].testo.contains("scrittura rifiutata")) << m[0].testo.toStdString();
    }
    // tracce() is compared before and after, so any leftover row or counter change would show.
    EXPECT_EQ(tracce(), prima) << "head, footer, rows, movement: nothing stored";
    EXPECT_EQ(contatore(anno), contatorePrima) << "the number taken went back with the rest";
    EXPECT_EQ(valore("SELECT IDAnagrafica FROM VEN_Head WHERE IDDoc = :id", {{"id", id}}), "<null>");
    EXPECT_TRUE(f.inModifica());
    EXPECT_EQ(testo(f, "Text3"), "");
    EXPECT_EQ(righeGriglia(f.Fg1), QStringList({"1:ART3", "2:ART3"}));

    rifiuta("MAG_Rows", "INSERT", false);
    ASSERT_TRUE(salva(f).isEmpty());
    const Parametri k{{"id", id}};
    // The closed rows take their whole quantities, 4 and 6, while the supplier's stay at 0.
    const QString chiuse = cliente() ? "4,6" : "0,0";
    auto fatturate = [&] {
        QStringList l;
        RecordsetPtr rs = form.GetRecordset(
            "SELECT COALESCE(QtaFatturata, 0) FROM VEN_Rows WHERE IDDoc = :id ORDER BY IDRiga", k);
        for (; !rs->Eof(); rs->MoveNext())
            l << QString::number(rs->Field(0).toDouble());
        return l.join(',');
    };
    EXPECT_EQ(fatturate(), chiuse);
    EXPECT_EQ(valore("SELECT Chiuso FROM VEN_Head WHERE IDDoc = :id", k), cliente() ? "1" : "0");
    // Both rows are ART3 in pieces, so one head moves 4 + 6 = 10.
    EXPECT_EQ(movimenti(id), QStringList({"VEND@01:10"}));
    if (!cliente())
        return;
    // Closed stays closed: the box ticks itself again, and a new save changes nothing.
    modifica(f);
    auto* c = f.findChild<QCheckBox*>("Check2");
    c->click();
    EXPECT_TRUE(c->isChecked());
    ASSERT_TRUE(salva(f).isEmpty());
    EXPECT_EQ(valore("SELECT Chiuso FROM VEN_Head WHERE IDDoc = :id", k), "1");
    EXPECT_EQ(fatturate(), "4,6");
}

TEST_P(SalvaDDTCliente, LeSeiTransizioniTraUscitaETrasferimento) {
    // Before the save: no movement (the first save), a plain note, a transfer; at the save the
    // destination filled or empty.
    enum Prima { Nessuno, Vendita, Trasferimento };
    // stessaUscita and entrata compare the keys of the two saves. In the Nessuno cases nothing was
    // saved before, so neither flag is set.
    const struct {
        Prima prima;
        bool destinazione;
        QStringList attesi;
        bool stessaUscita; // the outgoing head keeps the key it had
        int entrata;       // 1: the incoming head keeps its key, 0: new, -1: none
    } casi[] = {
        {Nessuno, false, {"VEND@01:36"}, false, -1},
        {Nessuno, true, {"SCAR@01:36", "CAR@02:36"}, false, 0},
        {Vendita, false, {"VEND@01:36"}, true, -1},
        {Vendita, true, {"SCAR@01:36", "CAR@02:36"}, true, 0},
        {Trasferimento, true, {"SCAR@01:36", "CAR@02:36"}, true, 1},
        {Trasferimento, false, {"VEND@01:36"}, true, -1},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(
            QString("before %1, destination %2").arg(caso.prima).arg(caso.destinazione).toStdString());
        // Stock is read at the start of each case, since every case moves its own 36 pieces.
        const double dep01 = giacenza("ART1", "01"), dep02 = giacenza("ART1", "02");
        // A fresh window for each case, held by QPointer and deleted at the end of the case, so no
        // case starts from the previous one's document.
        QPointer<EditorDocumento> f = nuovaFinestra();
        nuova(*f, {{"ART1", "3"}});
        const int id = int(f->ID.toLongLong());
        QList<qlonglong> chiaviPrima;
        if (caso.prima != Nessuno) {
            // The first save builds the "before" state: a transfer when the destination is filled,
            // a plain sale otherwise.
            destinazione(*f, caso.prima == Trasferimento);
            ASSERT_TRUE(salva(*f).isEmpty());
            movimenti(id, &chiaviPrima);
            modifica(*f);
        }
        destinazione(*f, caso.destinazione);
        EXPECT_EQ(testo(*f, "Text36"), caso.destinazione ? "02" : "");
        ASSERT_TRUE(salva(*f).isEmpty());
        QList<qlonglong> chiavi;
        EXPECT_EQ(movimenti(id, &chiavi), caso.attesi);
        EXPECT_EQ(valore("SELECT COALESCE(CodDepDest, '') FROM VEN_Head WHERE IDDoc = :id", {{"id", id}}),
                  caso.destinazione ? "02" : "");
        if (caso.stessaUscita)
            EXPECT_EQ(chiavi.value(0), chiaviPrima.value(0));
        if (caso.entrata == 1)
            EXPECT_EQ(chiavi.value(1), chiaviPrima.value(1));
        if (caso.entrata == 0)
            EXPECT_FALSE(chiaviPrima.contains(chiavi.value(1)));
        // Whatever the path, '01' loses 36, and '02' gains 36 only when the note ends as a
        // transfer.
        EXPECT_DOUBLE_EQ(giacenza("ART1", "01"), dep01 - 36);
        EXPECT_DOUBLE_EQ(giacenza("ART1", "02"), dep02 + (caso.destinazione ? 36 : 0));
        // Would catch rows left behind by a head removed when a transfer turns back into a sale.
        EXPECT_EQ(
            conta("SELECT IDMovMag FROM MAG_Rows WHERE IDMovMag NOT IN (SELECT IDMovMag FROM MAG_Head)"), 0)
            << "no rows left without their head";
        delete f.data();
    }

    // Deleting a transfer removes both movements with their rows.
    EditorDocumento& f = finestra();
    nuova(f, {{"ART1", "3"}});
    destinazione(f, true);
    ASSERT_TRUE(salva(f).isEmpty());
    const int id = int(f.ID.toLongLong());
    QList<qlonglong> chiavi;
    ASSERT_EQ(movimenti(id, &chiavi).size(), 2);
    {
        RisposteProva r({Messaggi::OK});
        // Button 2 deletes the document, with its question answered OK.
        premi(f, 2);
    }
    EXPECT_EQ(conta("SELECT IDMovMag FROM MAG_Head WHERE IDDoc = :id", {{"id", id}}), 0);
    EXPECT_EQ(conta("SELECT IDMovMag FROM MAG_Rows WHERE IDMovMag IN (:a, :b)",
                    {{"a", chiavi[0]}, {"b", chiavi[1]}}),
              0);
}

TEST_P(SalvaDDTCliente, TotaliConSpeseEBolloENotaSuccessivaSenzaSpese) {
    EditorDocumento& f = finestra();
    nuova(f, {{"ART3", "4"}, {"ART4", "1"}});
    scrivi(f, "Text13", "2");
    scrivi(f, "Text12", "2");
    // The rows give 4 × 25 + 50 = 150. One 2 expense, taxed at 22 %, brings the taxable amount to
    // 152 and the VAT to 33,44. The stamp duty of 2 brings the total shown to 187,44.
    EXPECT_EQ(testo(f, "Text6"), EditorDocumento::formatoImporto(152));
    EXPECT_EQ(testo(f, "Text7"), EditorDocumento::formatoImporto(33.44));
    EXPECT_EQ(testo(f, "Text8"), EditorDocumento::formatoImporto(187.44));
    // Packages 4 + 1 = 5.
    EXPECT_EQ(testo(f, "Text20"), "5");
    const int id = int(f.ID.toLongLong());
    ASSERT_TRUE(salva(f).isEmpty());
    const Parametri k{{"id", id}};
    EXPECT_DOUBLE_EQ(numero("SELECT TotImponibile FROM VEN_Head WHERE IDDoc = :id", k), 152);
    EXPECT_DOUBLE_EQ(numero("SELECT TotImposta FROM VEN_Head WHERE IDDoc = :id", k), 33.44);
    EXPECT_DOUBLE_EQ(numero("SELECT TotDocumento FROM VEN_Head WHERE IDDoc = :id", k), 185.44)
        << "the stamp duty is not in the stored total";
    EXPECT_EQ(testo(f, "Text8"), EditorDocumento::formatoImporto(185.44))
        << "the reload shows what is stored";
    EXPECT_DOUBLE_EQ(numero("SELECT SpeseBolli FROM VEN_Footer WHERE IDDoc = :id", k), 2);
    EXPECT_DOUBLE_EQ(numero("SELECT SpeseIncasso FROM VEN_Footer WHERE IDDoc = :id", k), 2);
    // The footer's first VAT line holds the rows only: 150, and 22 % of it, 33.
    EXPECT_DOUBLE_EQ(numero("SELECT Imponibile1 FROM VEN_Footer WHERE IDDoc = :id", k), 150);
    EXPECT_DOUBLE_EQ(numero("SELECT Aliquota1 FROM VEN_Footer WHERE IDDoc = :id", k), 33);
    EXPECT_DOUBLE_EQ(numero("SELECT TotNumColli FROM VEN_Footer WHERE IDDoc = :id", k), 5);
    EXPECT_DOUBLE_EQ(numero("SELECT Totale FROM MAG_Head WHERE IDDoc = :id", k), 187.44)
        << "the movement carries the total shown";

    // A stored note without expenses, opened next in the same window and saved unchanged: only
    // its own rows' VAT. Its row has a zero conversion factor, which moves as a factor of 1.
    sql("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento, "
        "CodPagamento, "
        "CodDep, TotImponibile) VALUES (500, 3, 7, :d, '000010', 'RD', '01', 100)",
        {{"d", QDate::currentDate()}});
    sql("INSERT INTO VEN_Footer (IDDoc) VALUES (500)");
    sql("INSERT INTO VEN_Rows (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, Qta, ValoreUnitario, CodIVA, "
        "CodConto, "
        "Imponibile, Imposta, Totale, FattoreConversione) VALUES (500, 1, 1, 'ART3', 'ART3', 4, 25, '22', "
        "'1.001', "
        "100, 22, 122, 0)");
    apri(f, 500);
    modifica(f);
    ASSERT_TRUE(salva(f).isEmpty());
    // Only the row's 22 on 100, with none of the previous note's expenses carried over.
    EXPECT_DOUBLE_EQ(numero("SELECT TotImposta FROM VEN_Head WHERE IDDoc = 500"), 22);
    EXPECT_DOUBLE_EQ(numero("SELECT TotDocumento FROM VEN_Head WHERE IDDoc = 500"), 122);
    EXPECT_EQ(movimenti(500), QStringList({"VEND@01:4"}));
    // ValUnit 25 for 4 pieces, the same as a factor of 1 would give.
    EXPECT_DOUBLE_EQ(numero("SELECT ValUnit FROM MAG_Rows r JOIN MAG_Head h ON h.IDMovMag = r.IDMovMag "
                            "WHERE h.IDDoc = 500"),
                     25);
    EXPECT_EQ(contatoreDDT(anno), "42") << "a numbered note keeps its number";
}

// A note of last year, numbered 000005 and moved into this year, takes this year's next number.
TEST_P(SalvaDDTCliente, RidatataInUnAltroAnnoPrendeIlNumeroSeguente) {
    sql("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento, "
        "CodPagamento, "
        "CodDep) VALUES (500, 3, 7, :d, '000005', 'RD', '01')",
        {{"d", QDate(anno - 1, 6, 1)}});
    sql("INSERT INTO VEN_Footer (IDDoc) VALUES (500)");
    sql("INSERT INTO VEN_Rows (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, Qta, ValoreUnitario, CodIVA, "
        "CodConto, "
        "Imponibile, Imposta, Totale, FattoreConversione) VALUES (500, 1, 1, 'ART3', 'ART3', 1, 25, '22', "
        "'1.001', "
        "25, 5.5, 30.5, 1)");
    EditorDocumento& f = finestra();
    apri(f, 500);
    modifica(f);
    auto* cal2 = f.findChild<CasellaData*>("Cal2");
    // The box receives a focus-in event first, as when a user enters it, and only then does the
    // date change.
    QFocusEvent entra(QEvent::FocusIn);
    QApplication::sendEvent(cal2, &entra);
    cal2->impostaValore(QDate(anno, 1, 10));
    EXPECT_EQ(testo(f, "Text3"), "000042");
    // The new number is only shown at this point; the counter moves only at the save.
    EXPECT_EQ(contatoreDDT(anno), "41") << "a proposal only";
    ASSERT_TRUE(salva(f).isEmpty());
    EXPECT_EQ(valore("SELECT NumeroDocumento FROM VEN_Head WHERE IDDoc = 500"), "000042");
    EXPECT_EQ(valore("SELECT NumDoc FROM MAG_Head WHERE IDDoc = 500"), "000042");
    EXPECT_EQ(testo(f, "Text3"), "000042");
    EXPECT_EQ(contatoreDDT(anno), "42");

    // Same window, new note, which takes 000043 and moves the counter to 43.
    nuova(f, {{"ART3", "1"}});
    ASSERT_TRUE(salva(f).isEmpty());
    EXPECT_EQ(testo(f, "Text3"), "000043");
    EXPECT_EQ(contatoreDDT(anno), "43");
}

// Every delivery note window with every engine.
INSTANTIATE_TEST_SUITE_P(Finestre, SalvaDDT,
                         ::testing::Combine(::testing::ValuesIn(motoriProva()),
                                            ::testing::ValuesIn(finestreDDT())),
                         nomeProvaFatture);
// Only the first window of finestreDDT(), with every engine.
INSTANTIATE_TEST_SUITE_P(Finestre, SalvaDDTCliente,
                         ::testing::Combine(::testing::ValuesIn(motoriProva()),
                                            ::testing::Values(finestreDDT().front())),
                         nomeProvaFatture);

} // namespace
