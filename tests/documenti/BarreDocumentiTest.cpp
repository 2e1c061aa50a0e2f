#include "ProvaFatture.h"

#include <map>

namespace {

// One tool of a document window's record toolbar as its window's description gives it: key,
// caption and tip. nullptr: the description says nothing of it, so it is not checked; "": the
// tool has none (a tool without a tip of its own shows its caption as tip).
struct StrumentoAtteso {
    int id;
    const char* nome;
    const char* caption;
    const char* tip;
};

struct BarraAttesa {
    FinestraFatture finestra;
    std::vector<StrumentoAtteso> strumenti; // beyond, or in place of, the record tools 0 to 8
    // Titles of "Si desidera annullare l'operazione?" and "Si desidera abbandonare la
    // registrazione?"; "Confermi la cancellazione?" takes the window's caption (finestra.titolo).
    const char* titoloAnnulla;
    const char* titoloChiusura;
};

// The record tools every record window shares.
const StrumentoAtteso strumentiRecord[] = {
    {0, "Nuovo", "Nuovo", "Aggiungi Nuovo"},
    {1, "Modifica", "Modifica", "Modifica"},
    {2, "Elimina", "Elimina", "Elimina"},
    {3, "Salva", "Salva", "Salva Dati"},
    {4, "Annulla", "Annulla", "Annulla operazione"},
    {5, "Filtro", "Filtro", "Ricerca"},
    {6, "Stampa", "Stampa", "Stampa"},
    {7, "Precedente", "Precedente", "Record precedente"},
    {8, "Successivo", "Successivo", "Record successivo"},
};

std::vector<BarraAttesa> barreAttese() {
    const std::vector<StrumentoAtteso> fattura = {
        {9, "ImportaDDT", "Importa D.d.t.", "Importazione D.d.t."},
        {10, "Help", nullptr, nullptr},
        {11, "ImportaOrdine", "Importa Ordine", "Importazione Ordine"},
        {30, nullptr, "fincati", "fincati disponibili"},
        {31, "ImportaOfferta", "Importa Offerta", "Importa Offerta"},
        {32, "Scadenzario", nullptr, "Scadenzario cliente"},
        {34, "Duplica", nullptr, nullptr},
    };
    const std::vector<StrumentoAtteso> ddtFornitore = {
        {25, "Fincati", "Fincati disponibili", ""},
        {24, "Help", "Help", "Help"},
    };
    std::vector<StrumentoAtteso> ddtCliente = ddtFornitore;
    ddtCliente.push_back({26, "Duplica", "Duplica Documento", ""});
    ddtCliente.push_back({9, "ImportaOrdine", "Importa Ordine", "Importazione Ordine"});
    const std::vector<StrumentoAtteso> ricevuti = {
        {6, "Stampa", "Stampa", ""},
        {10, "Eti", "Stampa etichette", "Stampa etichette"},
        {11, "ImportaOrdine", "Importa Ordine", "Importazione Ordine"},
    };
    std::vector<StrumentoAtteso> fattureRicevute = ricevuti;
    fattureRicevute.insert(fattureRicevute.end(),
                           {{34, "Scadenzario", "Scadenzario", "Scadenzario fornitore"},
                            {9, "ImportaDDT", "Importa D.d.t.", "Importazione D.d.t."},
                            {29, "Help", "Help", "Help"}});
    std::vector<StrumentoAtteso> ddtRicevuti = {ricevuti[0], ricevuti[1]};
    ddtRicevuti.insert(ddtRicevuti.end(), {{9, "ImportaOrdine", "Importa Ordine", "Importazione Ordine"},
                                           {24, "Help", "Help", "Help"}});
    return {
        {finestreFatture()[0], fattura, "FattureEmesse", "FattureEmesse"},
        // The accompanying invoice's questions follow the caption the main window gives it.
        {finestreFatture()[1], fattura, "Fatture accompagnatorie", "Fatture accompagnatorie"},
        {finestreDDT()[0], ddtCliente, "DDT a Cliente", "DDT a Cliente"},
        {finestreDDT()[1], ddtFornitore, "DDT a Fornitore", "DDT a Fornitore"},
        {finestreNoteCredito()[0],
         {{9, "ImportaFattura", "Importa Fattura", ""},
          {10, "ImportaFatturaAcc", "Importa Fattura Accompagnatoria", ""},
          {23, "Fincati", "Fincati disponibili", ""},
          {22, "Help", "Help", "Help"}},
         "NoteCredito",
         "NoteCredito"},
        {finestreNoteCredito()[1],
         {{9, "Importa", "Importa Fattura", ""}, {22, "Help", "Help", "Help"}},
         "NoteCreditoRicevute",
         "NoteCreditoRicevute"},
        {finestraOfferte(),
         {{23, "Duplica", "Duplica Offerta", "Duplica documento corrente"},
          {25, "Dettaglio", "Dettaglio", "Dettaglio offerta"},
          {30, "Fincati", "Fincati disponibili", ""},
          {22, "Help", "Help", "Help"}},
         "Offerte",
         "Offerte"},
        {finestraOrdini(),
         {{34, "Duplica", "Duplica", "Duplica"},
          {25, "ImportaOfferta", "Importa Offerta", "Importa Offerta"},
          {29, "Dettaglio", "Dettaglio", "Dettaglio ordine"},
          {33, "Fincati", "Fincati disponibili", "Fincati disponibili"},
          {24, "Help", "Help", "Help"}},
         "OrdiniDaCliente",
         "OrdiniDaCliente"},
        {finestraOrdiniFornitore(),
         {{23, "Tool23", nullptr, nullptr}, {22, "Help", nullptr, nullptr}},
         "OrdiniAFornitore",
         "OrdiniAFornitore"},
        // The received documents' cancel question is titled with the caption, the close
        // question with the window's name.
        {finestreRicevute()[0], fattureRicevute, "Fatture da Fornitore", "FattureRicevute"},
        {finestreRicevute()[1], ddtRicevuti, "DDT da Fornitore", "DDTRicevuti"},
    };
}

std::vector<FinestraFatture> finestreBarre() {
    std::vector<FinestraFatture> l;
    for (const BarraAttesa& b : barreAttese())
        l.push_back(b.finestra);
    return l;
}

class BarreDocumenti : public Fatture {
protected:
    BarraAttesa attesa() const {
        for (const BarraAttesa& b : barreAttese())
            if (QLatin1String(b.finestra.nome) == QLatin1String(std::get<1>(GetParam()).nome))
                return b;
        return {};
    }
};

// Every document window's tools (keys, captions, tips) and the titles of its delete, cancel and
// close questions, as its window's description gives them.
TEST_P(BarreDocumenti, StrumentiETitoliDelleDomande) {
    const BarraAttesa b = attesa();
    EditorDocumento& f = finestra();
    f.show();
    std::map<int, StrumentoAtteso> strumenti;
    for (const StrumentoAtteso& s : strumentiRecord)
        strumenti.insert_or_assign(s.id, s);
    for (const StrumentoAtteso& s : b.strumenti)
        strumenti.insert_or_assign(s.id, s);
    for (const auto& [id, s] : strumenti) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(f.ActiveBar21->esiste(id));
        Strumento& t = f.ActiveBar21->Tools(id);
        if (s.nome) {
            EXPECT_EQ(t.Name(), s.nome);
        }
        if (s.caption) {
            EXPECT_EQ(t.Caption(), s.caption);
        }
        if (s.tip) {
            EXPECT_EQ(t.ToolTipText(), *s.tip ? QString(s.tip) : t.Caption());
        }
    }

    // The delete question is titled with the caption in every window.
    fattura(50, QDate(2025, 1, 15), "000050");
    apri(f, 50);
    {
        RisposteProva r({Messaggi::Annulla});
        premi(f, 2);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].testo, "Confermi la cancellazione?");
        EXPECT_EQ(r.richieste[0].titolo, b.finestra.titolo);
    }
    EXPECT_EQ(conta(QString("SELECT IDDoc FROM %1 WHERE IDDoc = 50").arg(tabelle().testa)), 1);

    premi(f, 0);
    ASSERT_TRUE(f.inModifica());
    {
        RisposteProva r({Messaggi::Annulla});
        premi(f, 4);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].testo, "Si desidera annullare l'operazione?");
        EXPECT_EQ(r.richieste[0].titolo, b.titoloAnnulla);
    }
    {
        RisposteProva r({Messaggi::Annulla});
        f.close();
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].testo, "Si desidera abbandonare la registrazione?");
        EXPECT_EQ(r.richieste[0].titolo, b.titoloChiusura);
    }
    EXPECT_TRUE(f.inModifica());
    RisposteProva r({Messaggi::OK});
    premi(f, 4);
    EXPECT_FALSE(f.inModifica());
}

// Every tool of the record toolbar as "id+" (enabled) or "id-".
QString statoBarra(EditorDocumento& f) {
    QStringList l;
    for (int id : f.ActiveBar21->identificativi())
        l << QString::number(id) + (f.ActiveBar21->Tools(id).isEnabled() ? "+" : "-");
    return l.join(' ');
}

// A "Salva" refused by the validation (a new document with nothing typed) or by the database
// (a stored document whose head the database refuses) leaves the edit going on with every tool
// as it was: "Stampa" off, the imports on. A saved document switches the toolbar as a document
// loaded for viewing has it: "Salva" off, "Stampa" and "Duplica" on, the edit-only imports off.
TEST_P(BarreDocumenti, SalvaRifiutatoLasciaGliStrumentiComeErano) {
    fattura(50, QDate(2025, 1, 15), "000050");
    EditorDocumento& f = finestra();
    f.show();
    apri(f, 50);
    const QString consultazione = statoBarra(f);
    EXPECT_TRUE(f.ActiveBar21->Tools(6).isEnabled());

    premi(f, 0);
    ASSERT_TRUE(f.inModifica());
    const QString nuovo = statoBarra(f);
    EXPECT_FALSE(f.ActiveBar21->Tools(6).isEnabled());
    for (const FonteImportazione& i : profilo().importazioni)
        if (i.soloInModifica) {
            EXPECT_TRUE(f.ActiveBar21->Tools(i.strumento).isEnabled()) << i.strumento;
        }
    {
        RisposteProva r;
        premi(f, 3);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].intestazione, "Non è possibile salvare a causa dei seguenti motivi:");
    }
    EXPECT_TRUE(f.inModifica());
    EXPECT_EQ(statoBarra(f), nuovo);
    {
        RisposteProva r({Messaggi::OK});
        premi(f, 4);
    }
    ASSERT_FALSE(f.inModifica());

    apri(f, 50);
    premi(f, 1);
    ASSERT_TRUE(f.inModifica());
    const QString modifica = statoBarra(f);
    rifiuta(tabelle().testa, "UPDATE");
    {
        RisposteProva r;
        premi(f, 3);
        EXPECT_FALSE(r.richieste.isEmpty()) << "the database's refusal is shown";
    }
    EXPECT_TRUE(f.inModifica());
    EXPECT_EQ(statoBarra(f), modifica);
    rifiuta(tabelle().testa, "UPDATE", false);

    EXPECT_TRUE(salva(f).isEmpty());
    ASSERT_FALSE(f.inModifica());
    EXPECT_EQ(statoBarra(f), consultazione);
    EXPECT_FALSE(f.ActiveBar21->Tools(3).isEnabled());
    EXPECT_TRUE(f.ActiveBar21->Tools(6).isEnabled());
    if (strumentoDuplica() != 0) {
        EXPECT_TRUE(f.ActiveBar21->Tools(strumentoDuplica()).isEnabled());
    }
    for (const FonteImportazione& i : profilo().importazioni)
        if (i.soloInModifica) {
            EXPECT_FALSE(f.ActiveBar21->Tools(i.strumento).isEnabled()) << i.strumento;
        }
}

INSTANTIATE_TEST_SUITE_P(Finestre, BarreDocumenti,
                         ::testing::Combine(::testing::ValuesIn(motoriProva()),
                                            ::testing::ValuesIn(finestreBarre())),
                         nomeProvaFatture);

} // namespace
