/*
 * Tests how RegistrazioneMagazzino turns a sales or purchase document into stock movements, and
 * how it rewrites and deletes them. The Tipi table gives each document kind's rules, and regole()
 * turns them into a RegoleRegistrazione. The fixture writes document heads and rows straight into
 * the VEN_ or ACQ_ tables, then calls registra. movimenti and righeMovimento read MAG_Head and
 * MAG_Rows back as ordered strings, which each test compares with the lists it expects. The cases
 * cover every kind, transfers to a second warehouse, one IDDoc shared by several key spaces,
 * saving again compared with writing anew, and codes holding quotes or percent signs.
 */
#include "ProvaRegistrazioni.h"

#include "RegistrazioneMagazzino.h"

namespace {

using Famiglia = RegoleRegistrazione::Famiglia;

// The stock rules of every document kind, as each kind's profile gives them.
struct Tipo {
    const char* nome;
    Famiglia famiglia;
    int tipo;
    const char* causale;
    bool unitaBase;
    // The kind of the source head (50) that row 6 links to decides whether that row posts: it is
    // left out only when this kind matches.
    int giaMovimentato; // kind whose imported rows are left out; 0 none
    int cliFor;
    bool ultimaModifica;
    // What the item row (quantity 2, factor 6, unit value 60) posts.
    double qta, valUnit;
};

// With unitaBase the row's 2 units at factor 6 post as 2*6 = 12 at 60/6 = 10; without it they post
// as 2 at 60. The two invoices list the delivery-note kind of their family (3 or 12), so a row
// taken from such a note posts nothing.
const Tipo Tipi[] = {
    {"DDT", Famiglia::Vendite, 3, "VEND", true, 0, 1, false, 12, 10},
    {"Fattura", Famiglia::Vendite, 4, "VEND", true, 3, 1, true, 12, 10},
    {"NotaCredito", Famiglia::Vendite, 5, "NC", true, 0, 1, false, 12, 10},
    {"FatturaAccompagnatoria", Famiglia::Vendite, 22, "VEND", true, 3, 1, false, 12, 10},
    {"DDTAFornitore", Famiglia::Vendite, 13, "VEND", false, 0, 2, false, 2, 60},
    {"DDTRicevuto", Famiglia::Acquisti, 12, "ACQ", false, 0, 2, false, 2, 60},
    {"FatturaRicevuta", Famiglia::Acquisti, 13, "ACQ", false, 12, 2, false, 2, 60},
    {"NotaCreditoRicevuta", Famiglia::Acquisti, 25, "NCR", false, 0, 2, false, 2, 60},
};

// Only the fields the table gives are set; every other rule keeps the default of
// RegoleRegistrazione.
RegoleRegistrazione regole(const Tipo& t) {
    RegoleRegistrazione r;
    r.tipoDocumento = t.tipo;
    r.famiglia = t.famiglia;
    r.causaleMagazzino = QString::fromLatin1(t.causale);
    r.quantitaInUnitaBase = t.unitaBase;
    r.tipoDocumentoGiaMovimentato = t.giaMovimentato;
    r.tipoCliFor = t.cliFor;
    r.ultimaModificaMagazzino = t.ultimaModifica;
    return r;
}

// The transfer reasons are used only when the head names a destination warehouse: the goods leave
// MAG1 under SCAR and enter the destination under CAR.
RegoleRegistrazione regoleDDT() {
    RegoleRegistrazione r = regole(Tipi[0]);
    r.causaleUscitaTrasferimento = QStringLiteral("SCAR");
    r.causaleEntrataTrasferimento = QStringLiteral("CAR");
    return r;
}

class Magazzino : public ProvaRegistrazioni {
protected:
    QString famiglia(Famiglia f) { return f == Famiglia::Vendite ? QStringLiteral("VEN") : QStringLiteral("ACQ"); }

    // The head's January date is not what gets posted: registra takes the date from
    // TestaDocumento, which is 15 March.
    void testa(Famiglia f, int id, int tipo) {
        sql(QStringLiteral("INSERT INTO %1_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento) "
                           "VALUES (:id, :t, 7, :d)")
                .arg(famiglia(f)),
            {{"id", id}, {"t", tipo}, {"d", QDate(Anno, 1, 10)}});
    }
    // Every row has unit value 60, factor 6 and the same totals, so only quantity, kind, item and
    // link tell rows apart; linkHead 0 marks a row typed directly.
    void riga(Famiglia f, int id, int nr, int tipoRiga, const QString& art, double qta, int linkHead = 0) {
        sql(QStringLiteral("INSERT INTO %1_Rows (IDDoc, IDRiga, TipoRiga, CodArt, Qta, ValoreUnitario, "
                           "FattoreConversione, LinkDocHead, CodVariante, Imponibile, Imposta, Totale) "
                           "VALUES (:id, :nr, :t, :art, :q, 60, 6, :lh, NULL, 120, 26.4, 146.4)")
                .arg(famiglia(f)),
            {{"id", id}, {"nr", nr}, {"t", tipoRiga}, {"art", art}, {"q", qta}, {"lh", linkHead}});
    }
    // A document whose rows are: 1 item (2 x 60, factor 6), 2 text, 3 service, 4 item with
    // quantity 0, 5 item that does not move stock, 6 item imported from `fonteMovimentata`,
    // 7 item imported from an order.
    void documentoTipo(Famiglia f, int id, int tipo, int fonteMovimentata) {
        // Heads 50 and 51 are the sources rows 6 and 7 point to: 50 gets the kind passed in, 51
        // kind 2 for sales or 11 for purchases, which the comment above calls an order.
        testa(f, 50, fonteMovimentata);
        testa(f, 51, f == Famiglia::Vendite ? 2 : 11);
        testa(f, id, tipo);
        riga(f, id, 1, 1, "ART1", 2);
        riga(f, id, 2, 3, "", 0);
        riga(f, id, 3, 2, "SERV", 1);
        riga(f, id, 4, 1, "ART1", 0);
        riga(f, id, 5, 1, "NOMOV", 1);
        riga(f, id, 6, 1, "ART2", 2, 50);
        riga(f, id, 7, 1, "ART2", 2, 51);
    }
    // An empty dest means no transfer; the shown total is what lands in MAG_Head.Totale.
    static TestaDocumento testaDi(int id, const QString& dest = {}) {
        TestaDocumento t;
        t.idDoc = id;
        t.idAnagrafica = Cliente;
        t.dataDocumento = QDate(Anno, 3, 15);
        t.codDep = QStringLiteral("MAG1");
        t.codDepDest = dest;
        t.totDocumentoMostrato = 146.4;
        return t;
    }
    // The movements of a document: "reason|warehouse|key" per head, by key.
    QStringList movimenti(int id) {
        QStringList l;
        QSqlQuery q = Sql::esegui(Connessioni::apri(form.parametri()),
                                  "SELECT CodCausale, CodDep, IDMovMag FROM MAG_Head WHERE IDDoc = :id "
                                  "ORDER BY IDMovMag",
                                  {{"id", id}});
        while (q.next())
            l << QStringLiteral("%1|%2|%3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        return l;
    }
    // The rows of a movement: "row|item|quantity|unit value|document".
    QStringList righeMovimento(qlonglong mov) {
        QStringList l;
        QSqlQuery q = Sql::esegui(Connessioni::apri(form.parametri()),
                                  "SELECT IDRiga, CodArt, Qta, ValUnit, LinkDocRow FROM MAG_Rows "
                                  "WHERE IDMovMag = :m ORDER BY IDRiga",
                                  {{"m", mov}});
        while (q.next())
            l << QStringLiteral("%1|%2|%3|%4|%5")
                     .arg(q.value(0).toString(), q.value(1).toString(), QString::number(q.value(2).toDouble()),
                          QString::number(q.value(3).toDouble()),
                          q.value(4).isNull() ? QString() : q.value(4).toString());
        return l;
    }
};

TEST_P(Magazzino, OgniTipoDiDocumento) {
    int id = 10;
    for (const Tipo& t : Tipi) {
        SCOPED_TRACE(t.nome);
        const RegoleRegistrazione r = regole(t);
        const int fonteMovimentata = t.famiglia == Famiglia::Vendite ? 3 : 12;
        ++id;
        // The loop runs documentoTipo once per kind with the same source ids, so both families'
        // heads 50 and 51 are removed first and can be inserted again with this family's kinds.
        sql("DELETE FROM VEN_Head WHERE IDDoc IN (50, 51)");
        sql("DELETE FROM ACQ_Head WHERE IDDoc IN (50, 51)");
        documentoTipo(t.famiglia, id, t.tipo, fonteMovimentata);

        // registra returns the key of the movement head; the number passed in becomes its NumDoc.
        const int mov = RegistrazioneMagazzino::registra(form, testaDi(id), "000042", r);
        ASSERT_GT(mov, 0);
        EXPECT_EQ(movimenti(id), (QStringList{QStringLiteral("%1|MAG1|%2").arg(t.causale).arg(mov)}));
        EXPECT_EQ(valore("SELECT NumDoc FROM MAG_Head WHERE IDMovMag = :m", {{"m", mov}}).toString(), "000042");
        EXPECT_EQ(giorno("SELECT DataDoc FROM MAG_Head WHERE IDMovMag = :m", {{"m", mov}}), QDate(Anno, 3, 15));
        EXPECT_DOUBLE_EQ(importo("SELECT Totale FROM MAG_Head WHERE IDMovMag = :m", {{"m", mov}}), 146.4);
        // conta here reads the single integer the query selects, not a count.
        EXPECT_EQ(conta("SELECT IDAnagrafica FROM MAG_Head WHERE IDMovMag = :m", {{"m", mov}}), Cliente);
        EXPECT_EQ(conta("SELECT TipoCliFor FROM MAG_Head WHERE IDMovMag = :m", {{"m", mov}}), t.cliFor);
        EXPECT_EQ(valore("SELECT UltimaModifica FROM MAG_Head WHERE IDMovMag = :m", {{"m", mov}}).isNull(),
                  !t.ultimaModifica);

        // Text, service, zero quantity and the item that does not move stock post nothing; a
        // row imported from a kind that moved its goods is left out, one from an order posts.
        QStringList attese{QStringLiteral("1|ART1|%1|%2|%3").arg(t.qta).arg(t.valUnit).arg(id)};
        // Rows 6 and 7 have the same quantity as row 1, so they post the same figures: 12 at 10 in
        // base units, otherwise 2 at 60.
        const double qta6 = t.unitaBase ? 12 : 2;
        const double val6 = t.unitaBase ? 10 : 60;
        // Row 6 posts only for kinds with no already-moved source kind; row 7, from head 51,
        // always posts.
        if (t.giaMovimentato == 0)
            attese << QStringLiteral("6|ART2|%1|%2|%3").arg(qta6).arg(val6).arg(id);
        attese << QStringLiteral("7|ART2|%1|%2|%3").arg(qta6).arg(val6).arg(id);
        EXPECT_EQ(righeMovimento(mov), attese);

        // Saved again after an edit: same key, rows replaced.
        sql(QStringLiteral("UPDATE %1_Rows SET Qta = 3 WHERE IDDoc = :id AND IDRiga = 1").arg(famiglia(t.famiglia)),
            {{"id", id}});
        // Saving again must find the same head by document and rules rather than adding one.
        EXPECT_EQ(RegistrazioneMagazzino::registra(form, testaDi(id), "000042", r), mov);
        EXPECT_EQ(movimenti(id).size(), 1);
        // Row 1 went from 2 to 3 units: 12*3/2 = 18 in base units, 2*3/2 = 3 otherwise.
        EXPECT_DOUBLE_EQ(
            importo("SELECT Qta FROM MAG_Rows WHERE IDMovMag = :m AND IDRiga = 1", {{"m", mov}}), t.qta * 3 / 2);
        EXPECT_EQ(righeMovimento(mov).size(), attese.size());

        RegistrazioneMagazzino::elimina(form, id, r);
        EXPECT_TRUE(movimenti(id).isEmpty());
        EXPECT_EQ(conta("SELECT COUNT(*) FROM MAG_Rows WHERE IDMovMag = :m", {{"m", mov}}), 0);
    }
}

TEST_P(Magazzino, TrasferimentoRisalvatoSenzaDestinazione) {
    // A DDT leaves out no source kind, so rows 1, 6 and 7 post: three rows in each of the two
    // movements.
    documentoTipo(Famiglia::Vendite, 1, 3, 3);
    const RegoleRegistrazione r = regoleDDT();

    const int scar = RegistrazioneMagazzino::registra(form, testaDi(1, "MAG2"), "000001", r);
    const QStringList m = movimenti(1);
    ASSERT_EQ(m.size(), 2);
    EXPECT_EQ(m[0], QStringLiteral("SCAR|MAG1|%1").arg(scar));
    // registra returns only the SCAR key, so the CAR key is taken from the third field of the
    // second head.
    const qlonglong car = m[1].section('|', 2).toLongLong();
    EXPECT_EQ(m[1], QStringLiteral("CAR|MAG2|%1").arg(car));
    EXPECT_EQ(righeMovimento(car), righeMovimento(scar));
    EXPECT_EQ(righeMovimento(scar).size(), 3);

    // Saved again without destination: the former "SCAR" head becomes the "VEND" one.
    EXPECT_EQ(RegistrazioneMagazzino::registra(form, testaDi(1), "000001", r), scar);
    EXPECT_EQ(movimenti(1), (QStringList{QStringLiteral("VEND|MAG1|%1").arg(scar)}));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM MAG_Rows WHERE IDMovMag = :m", {{"m", car}}), 0);
    EXPECT_EQ(righeMovimento(scar).size(), 3);

    // And with a destination again: "SCAR" under the same key, a new "CAR".
    EXPECT_EQ(RegistrazioneMagazzino::registra(form, testaDi(1, "MAG2"), "000001", r), scar);
    EXPECT_EQ(movimenti(1).size(), 2);

    // Deleting by document removes both transfer heads, so no stock head or row is left at all.
    RegistrazioneMagazzino::elimina(form, 1, r);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM MAG_Head"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM MAG_Rows"), 0);
}

// IDDoc 7 names a sales invoice, a purchase invoice and, through head 8, a production load; head 7
// itself has no IDDoc and so is not listed.
TEST_P(Magazzino, StessoIDDocInTreSpaziDiChiavi) {
    // A finished-product load with key 7 and its raw-material unload pointing at it.
    sql("INSERT INTO MAG_Head (IDMovMag, CodCausale, CodDep) VALUES (7, 'CPF', 'MAG1')");
    sql("INSERT INTO MAG_Head (IDMovMag, CodCausale, CodDep, IDDoc) VALUES (8, 'SMP', 'MAG1', 7)");
    sql("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Qta) VALUES (8, 1, 'ART2', 4)");
    documentoTipo(Famiglia::Vendite, 7, 4, 3);
    documentoTipo(Famiglia::Acquisti, 7, 13, 12);
    const RegoleRegistrazione vendita = regole(Tipi[1]);
    const RegoleRegistrazione acquisto = regole(Tipi[6]);

    const int v = RegistrazioneMagazzino::registra(form, testaDi(7), "000001", vendita);
    const int a = RegistrazioneMagazzino::registra(form, testaDi(7), "A-1", acquisto);
    // Each family's second save must find its own head and not the other family's, nor head 8.
    EXPECT_EQ(RegistrazioneMagazzino::registra(form, testaDi(7), "000001", vendita), v);
    EXPECT_EQ(RegistrazioneMagazzino::registra(form, testaDi(7), "A-1", acquisto), a);
    EXPECT_EQ(movimenti(7), (QStringList{"SMP|MAG1|8", QStringLiteral("VEND|MAG1|%1").arg(v),
                                         QStringLiteral("ACQ|MAG1|%1").arg(a)}));

    RegistrazioneMagazzino::elimina(form, 7, vendita);
    EXPECT_EQ(movimenti(7), (QStringList{"SMP|MAG1|8", QStringLiteral("ACQ|MAG1|%1").arg(a)}));
    // The production unload row stays untouched; its null ValUnit reads as 0 and its null link as
    // empty.
    EXPECT_EQ(righeMovimento(8), (QStringList{"1|ART2|4|0|"}));
    // The purchase invoice posts rows 1 and 7: row 6 comes from a kind-12 received note.
    EXPECT_EQ(righeMovimento(a).size(), 2);
}

// A movement saved again holds, column by column, what one written anew holds, whatever changed
// on the document; saved again with nothing changed it keeps its stored rows as they are.
TEST_P(Magazzino, RisalvatoComeScrittoDaCapo) {
    documentoTipo(Famiglia::Vendite, 11, 4, 3);
    sql("UPDATE VEN_Rows SET Descrizione = 'vite', CodLotto = NULL, CodUnMis = 'PZ', CodIVA = '22' WHERE "
        "IDDoc = 11");
    // Invoice rules: rows 1 and 7 post, row 6 (from a kind-3 note) does not.
    const RegoleRegistrazione r = regole(Tipi[1]);
    TestaDocumento t = testaDi(11);
    int mov = RegistrazioneMagazzino::registra(form, t, "000001", r);
    // A later stock row, so that a row written again could not take its former place.
    sql("INSERT INTO MAG_Head (IDMovMag, CodCausale, CodDep) VALUES (999, 'CAR', 'MAG1')");
    sql("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Qta) VALUES (999, 1, 'ART1', 1)");
    const QSqlDatabase db = Connessioni::apri(form.parametri());
    // Nulls print as "<null>", so a null column and an empty string count as different.
    const auto righe = [&db](int m) {
        QStringList l;
        QSqlQuery q = Sql::esegui(
            db,
            "SELECT IDRiga, CodArt, Descrizione, CodUnMis, CodLotto, CodVariante, Qta, ValUnit, "
            "PercSconto1, PercSconto2, CodIVA, ImpRiga, Imposta, Totale, FattoreConversione, "
            "LinkDocRow, DataMov, CaricoFornitore FROM MAG_Rows WHERE IDMovMag = :m ORDER BY IDRiga",
            {{"m", m}});
        while (q.next()) {
            QStringList c;
            // 18 is the number of columns the query above selects.
            for (int i = 0; i < 18; ++i)
                c << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            l << c.join('|');
        }
        return l;
    };
    // Where each stored row sits: it moves when the row is written again.
    const auto posti = [&db, this](int m) {
        QStringList l;
        QSqlQuery q =
            Sql::esegui(db,
                        QStringLiteral("SELECT %1 FROM MAG_Rows WHERE IDMovMag = :m ORDER BY IDRiga")
                            .arg(GetParam() == Motore::SQLite ? "rowid" : "CAST(ctid AS TEXT)"),
                        {{"m", m}});
        while (q.next())
            l << q.value(0).toString();
        return l;
    };
    // The cases apply one after the other: an empty modifica runs no SQL, and an invalid data
    // keeps the current date.
    const struct {
        const char* caso;
        const char* modifica;
        QDate data;
    } casi[] = {
        {"nothing changed", "", {}},
        {"a description in letter case only",
         "UPDATE VEN_Rows SET Descrizione = 'Vite' WHERE IDDoc = 11 AND IDRiga = 1",
         {}},
        {"no lot becoming an empty one",
         "UPDATE VEN_Rows SET CodLotto = '' WHERE IDDoc = 11 AND IDRiga = 7",
         {}},
        {"a quantity", "UPDATE VEN_Rows SET Qta = 5 WHERE IDDoc = 11 AND IDRiga = 7", {}},
        {"a row no longer taken from a delivery note",
         "UPDATE VEN_Rows SET LinkDocHead = 0 WHERE IDDoc = 11 AND IDRiga = 6",
         {}},
        {"a row turned into text", "UPDATE VEN_Rows SET TipoRiga = 3 WHERE IDDoc = 11 AND IDRiga = 1", {}},
        {"another date", "", QDate(Anno, 4, 2)},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        if (*c.modifica)
            sql(c.modifica);
        if (c.data.isValid())
            t.dataDocumento = c.data;
        const QStringList prima = posti(mov);
        ASSERT_EQ(RegistrazioneMagazzino::registra(form, t, "000001", r), mov);
        const QStringList risalvate = righe(mov);
        // Rows must stay where they are only when nothing changed at all.
        if (!*c.modifica && !c.data.isValid())
            EXPECT_EQ(posti(mov), prima);
        // The reference is the same document deleted and posted afresh; its key may differ, so mov
        // follows it.
        RegistrazioneMagazzino::elimina(form, 11, r);
        mov = RegistrazioneMagazzino::registra(form, t, "000001", r);
        EXPECT_EQ(risalvate, righe(mov));
    }
    // The last cases leave two rows: row 6 posts once no longer linked to a note, and row 1 stops
    // posting once it is text.
    EXPECT_EQ(righe(mov).size(), 2);
}

TEST_P(Magazzino, CodiciConApiciEPercento) {
    // Codes a concatenated statement would break or widen post exactly; a row of an item that
    // is not in the item table never reaches the stock rows.
    sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, NoMovMag) VALUES ('A''%', 1, 0)");
    testa(Famiglia::Vendite, 1, 4);
    riga(Famiglia::Vendite, 1, 1, 1, "A'%", 1);
    riga(Famiglia::Vendite, 1, 2, 1, "A'X", 1);
    riga(Famiglia::Vendite, 1, 3, 1, "SCONOSCIUTO", 1);
    const int mov = RegistrazioneMagazzino::registra(form, testaDi(1), "000001", regole(Tipi[1]));
    // One unit at factor 6 and value 60 posts as 6 at 10; rows 2 and 3 post nothing.
    EXPECT_EQ(righeMovimento(mov), (QStringList{"1|A'%|6|10|1"}));
}

MOTORI_PROVA(Magazzino);

} // namespace
