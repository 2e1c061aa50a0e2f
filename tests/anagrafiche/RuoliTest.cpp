/*
 * Tests how RuoliAnagrafica removes and adds a role on one party, using the party windows' fixture
 * and its fresh company database. parteConRuoli writes party 1 with its four role flags and the
 * rows each role brings. resta reads back what survives as a single string, so each case compares
 * one value. The parametrised fixture is instantiated through MOTORI_PROVA at the end.
 */
#include "ProvaAnagrafiche.h"

#include "RuoliAnagrafica.h"
#include "Transazione.h"

namespace {

using Anagrafiche::Ruolo;

class Ruoli : public ProvaAnagrafiche {
protected:
    // Party 1 with the given roles, each with the rows that belong to it.
    void parteConRuoli(const QList<Ruolo>& ruoli) {
        // Yields 1 or 0 so the same value serves as the bound flag column and as the condition for
        // writing each role's rows.
        auto ha = [&](Ruolo r) { return ruoli.contains(r) ? 1 : 0; };
        form.EseguiQuery(
            "INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente, Fornitore, Vettore, "
            "Agente) VALUES (1, 'Parte', :c, :f, :v, :a)",
            {{"c", ha(Ruolo::Cliente)},
             {"f", ha(Ruolo::Fornitore)},
             {"v", ha(Ruolo::Vettore)},
             {"a", ha(Ruolo::Agente)}});
        // A customer brings a customer row, a bank row and an address row, while a carrier
        // (Vettore) gets only its flag, so removing a role from a carrier-and-customer party must
        // leave no table rows behind.
        if (ha(Ruolo::Cliente)) {
            form.EseguiQuery("INSERT INTO TAB_AnagClienti (IDAnagrafica) VALUES (1)");
            form.EseguiQuery("INSERT INTO TAB_BancheClienti (IDBanca, IDAnagrafica) VALUES (1, 1)");
            form.EseguiQuery("INSERT INTO TAB_AnagIndirizzi (IDIndirizzo, IDAnagrafica) VALUES (1, 1)");
        }
        if (ha(Ruolo::Fornitore)) {
            form.EseguiQuery("INSERT INTO TAB_AnagFornitori (IDAnagrafica) VALUES (1)");
            form.EseguiQuery("INSERT INTO TAB_BancheFornitori (IDBanca, IDAnagrafica) VALUES (1, 1)");
        }
        if (ha(Ruolo::Agente))
            form.EseguiQuery("INSERT INTO TAB_AnagAgenti (IDAnagrafica) VALUES (1)");
    }
    // What is left of party 1: its flags (C F V A) or "-", then the tables still holding it.
    QString resta() {
        // The four flags concatenated in the order C F V A, so a customer-supplier reads "1100";
        // with no party row left, valore gives "<null>", which the cases expect on their own.
        QString s = valore("SELECT Cliente || '' || Fornitore || '' || Vettore || '' || Agente FROM "
                           "TAB_Anagrafiche WHERE IDAnagrafica = 1");
        // Table names are appended in this fixed order, and the expected strings in the cases
        // follow it.
        for (const char* t : {"TAB_AnagClienti", "TAB_BancheClienti", "TAB_AnagIndirizzi",
                              "TAB_AnagFornitori", "TAB_BancheFornitori", "TAB_AnagAgenti"})
            if (conta(QStringLiteral("SELECT IDAnagrafica FROM %1 WHERE IDAnagrafica = 1").arg(t)) > 0)
                s += QLatin1Char(' ') + QString::fromLatin1(t);
        return s;
    }
};

TEST_P(Ruoli, EliminareUnRuoloTieneLaParteSoloPerUnAltroRuolo) {
    const struct {
        Ruolo elimina;
        QList<Ruolo> ruoli;
        const char* resta;
    } casi[] = {
        {Ruolo::Cliente, {Ruolo::Cliente}, "<null>"},
        {Ruolo::Cliente, {Ruolo::Cliente, Ruolo::Fornitore}, "0100 TAB_AnagFornitori TAB_BancheFornitori"},
        {Ruolo::Cliente, {Ruolo::Cliente, Ruolo::Agente}, "0001 TAB_AnagAgenti"},
        {Ruolo::Cliente, {Ruolo::Cliente, Ruolo::Vettore}, "0010"},
        {Ruolo::Fornitore, {Ruolo::Fornitore}, "<null>"},
        {Ruolo::Fornitore,
         {Ruolo::Fornitore, Ruolo::Cliente},
         "1000 TAB_AnagClienti TAB_BancheClienti TAB_AnagIndirizzi"},
    };
    // Every table is emptied first so rows left by the previous case cannot count for this one.
    for (const auto& c : casi) {
        SCOPED_TRACE(c.resta);
        for (const char* t : {"TAB_Anagrafiche", "TAB_AnagClienti", "TAB_BancheClienti", "TAB_AnagIndirizzi",
                              "TAB_AnagFornitori", "TAB_BancheFornitori", "TAB_AnagAgenti"})
            form.EseguiQuery(QStringLiteral("DELETE FROM %1").arg(t));
        parteConRuoli(c.ruoli);
        // Removing a party's only role deletes the party and all its rows ("<null>"); removing one
        // of two roles keeps the other flag and its rows, e.g. Cliente from Cliente+Fornitore
        // leaves "0100 TAB_AnagFornitori TAB_BancheFornitori".
        RuoliAnagrafica::eliminaRuolo(form, c.elimina, 1);
        EXPECT_EQ(resta(), c.resta);
    }
}

TEST_P(Ruoli, AggiungereUnRuoloGiaPresenteNonScriveNulla) {
    parteConRuoli({Ruolo::Cliente});
    {
        // Inside a larger transaction, a refusal leaves it intact.
        Transazione t(form.parametri());
        // Adding a role the party already holds returns false, yet the Fornitore addition that
        // follows still succeeds and conferma does not throw, so the refusal left the outer
        // transaction usable.
        EXPECT_FALSE(RuoliAnagrafica::aggiungiRuolo(form, Ruolo::Cliente, 1, "1.001"));
        EXPECT_TRUE(RuoliAnagrafica::aggiungiRuolo(form, Ruolo::Fornitore, 1, "2.001"));
        EXPECT_NO_THROW(t.conferma());
    }
    // Adding the supplier role writes only its TAB_AnagFornitori row, with no supplier bank row,
    // and the customer rows are untouched.
    EXPECT_EQ(resta(), "1100 TAB_AnagClienti TAB_BancheClienti TAB_AnagIndirizzi TAB_AnagFornitori");
    EXPECT_EQ(valore("SELECT CodConto FROM TAB_AnagFornitori WHERE IDAnagrafica = 1"), "2.001");
    // Outside any transaction the repeated addition is refused too, and the supplier row stays
    // single.
    EXPECT_FALSE(RuoliAnagrafica::aggiungiRuolo(form, Ruolo::Fornitore, 1, "2.001"));
    EXPECT_EQ(conta("SELECT IDAnagrafica FROM TAB_AnagFornitori"), 1);
}

} // namespace

MOTORI_PROVA(Ruoli);
