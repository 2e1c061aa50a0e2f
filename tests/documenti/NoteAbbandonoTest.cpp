#include "ProvaFatture.h"

#include "../postazioni/ServerDiProva.h"

#include "DescrizioneSpec.h"
#include "Riservazioni.h"
#include "Sql.h"

#include <QPlainTextEdit>

namespace {

// The row notes of an edit are the edit's, like its rows: only its "Salva" stores them, in the
// save's transaction; its abandon, "Duplica" and another window's save never see them.
class NoteAbbandono : public Fatture {
protected:
    void SetUp() override {
        Fatture::SetUp();
        // The item of the rows, whose additional description a new row's note starts from.
        sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, DescrizioneAgg, CodIVA, "
            "CodUnMisBase, PrezzoVendita, Lotto, NoMovMag, FuoriProduzione) VALUES ('A1', 1, 'Articolo', "
            "'Dal catalogo', '22', 'PZ', 100, 0, 1, 0)");
    }
    // A stored invoice `id` with `righe` item rows, row n carrying the note "Nota n".
    void fatturaConNote(int id, int righe) {
        fattura(id, QDate(2026, 3, 2), QString("%1").arg(id, 6, 10, QChar('0')));
        for (int n = 2; n <= righe; ++n)
            sql(QString("INSERT INTO %1 (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, Qta, ValoreUnitario, "
                        "CodIVA, CodConto, Imponibile, Imposta, Totale) SELECT IDDoc, :n, TipoRiga, CodArt, "
                        "Descrizione, Qta, ValoreUnitario, CodIVA, CodConto, Imponibile, Imposta, Totale "
                        "FROM %1 WHERE IDDoc = :id AND IDRiga = 1")
                    .arg(tabelle().righe),
                {{"id", id}, {"n", n}});
        for (int n = 1; n <= righe; ++n)
            sql("INSERT INTO Note (IDDoc, IDRiga, TipoTab, NoteArticoli) VALUES (:id, :n, 1, :t)",
                {{"id", id}, {"n", n}, {"t", QString("Nota %1").arg(n)}});
    }
    // The window on stored invoice `id`, shown and switched to edit mode with a click.
    EditorDocumento* inModifica(int id) {
        EditorDocumento* f = nuovaFinestra();
        apri(*f, id);
        f->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
        clicStrumento(*f, 1);
        EXPECT_TRUE(f->inModifica());
        return f;
    }
    // "Annulla" or closing the window, confirmed: the messages shown.
    static QList<Messaggi::Richiesta> abbandona(EditorDocumento& f, bool chiudendo) {
        RisposteProva r({Messaggi::OK});
        if (chiudendo)
            f.close();
        else
            clicStrumento(f, 4);
        return r.richieste;
    }
    // The window's connection ends under it: on a server another session ends it (as a restart ends
    // every session); the embedded engine's connection is closed.
    void chiudiCollegamentoFinestra() {
        const ParametriConnessione p = objForm().parametri();
        if (p.motore() != Motore::PostgreSQL) {
            Connessioni::chiudi(p);
            return;
        }
        const QString pid = objForm().GetTesto("SELECT pg_backend_pid() AS pid", "pid");
        ParametriConnessione altra = p;
        altra.postazione = QStringLiteral("prova");
        altra.copieTemporanee = false;
        {
            QSqlQuery q = Sql::esegui(Connessioni::apri(altra), "SELECT pg_terminate_backend(:pid, 30000) AS fatto",
                                      {{"pid", pid.toInt()}});
            ASSERT_TRUE(q.next() && q.value(0).toBool()) << "the window's session did not end";
        }
        Connessioni::chiudi(altra);
    }
    int teste(qlonglong id) {
        return conta(QString("SELECT IDDoc FROM %1 WHERE IDDoc = :id").arg(tabelle().testa), {{"id", id}});
    }
};

// A note typed in an edit stays in the window: F12 reads it back, nothing reaches Note; an
// abandon, also after the window's connection ended, asks its question and writes nothing; "Salva"
// stores it.
TEST_P(NoteAbbandono, LaNotaDellaModificaVaNelDatabaseSoloColSalvataggio) {
    fatturaConNote(5, 2);
    const QString prima = note(5);
    ASSERT_EQ(prima, "1:Nota 1 2:Nota 2");
    for (const bool chiudendo : {false, true}) {
        SCOPED_TRACE(chiudendo ? "closing" : "Annulla");
        QPointer<EditorDocumento> f = inModifica(5);
        EXPECT_EQ(scriviNota(*f, "Cambiata"), "Nota 1");
        EXPECT_EQ(scriviNota(*f, "Cambiata ancora"), "Cambiata");
        EXPECT_EQ(note(5), prima);
        chiudiCollegamentoFinestra();
        const QList<Messaggi::Richiesta> detti = abbandona(*f, chiudendo);
        ASSERT_EQ(detti.size(), 1) << detti.last().testo.toStdString();
        EXPECT_EQ(detti[0].tipo, Messaggi::Tipo::OkAnnulla);
        EXPECT_EQ(note(5), prima);
        EXPECT_FALSE(f->inModifica());
        EXPECT_EQ(f->isVisible(), !chiudendo);
        delete f.data();
    }
    EditorDocumento* f = inModifica(5);
    scriviNota(*f, "Salvata");
    EXPECT_TRUE(salva(*f).isEmpty());
    EXPECT_EQ(note(5), "1:Salvata 2:Nota 2");
}

// "Duplica" during an edit whose note changed: the copy's rows start without long texts, and the
// first invoice keeps its notes as stored whether the copy is saved or abandoned.
TEST_P(NoteAbbandono, DuplicaInModificaLasciaLaPrimaComeSalvataELaCopiaSenzaNote) {
    ASSERT_NE(strumentoDuplica(), 0);
    fatturaConNote(5, 2);
    const QString prima = note(5);
    for (const bool salvando : {false, true}) {
        SCOPED_TRACE(salvando ? "copy saved" : "copy abandoned");
        EditorDocumento* f = inModifica(5);
        scriviNota(*f, "Cambiata");
        clicStrumento(*f, strumentoDuplica());
        ASSERT_TRUE(f->inModifica());
        const qlonglong copia = f->ID.toLongLong();
        ASSERT_NE(copia, 5);
        EXPECT_NE(scriviNota(*f, "Della copia", 1), "Cambiata") << "the copy's row took the edit's note";
        if (salvando) {
            EXPECT_TRUE(salva(*f).isEmpty());
            EXPECT_FALSE(f->inModifica());
            EXPECT_EQ(note(int(copia)), "1:Della copia");
        } else {
            abbandona(*f, false);
            EXPECT_EQ(teste(copia), 0);
            EXPECT_EQ(note(int(copia)), "");
        }
        EXPECT_EQ(note(5), prima);
    }
}

// Two windows on one invoice: B saves a note while A edits. A's save is refused as changed
// elsewhere, stores nothing and keeps A's typed note in the window; A's abandon ("Annulla" or a
// close) leaves B's note as B saved it.
TEST_P(NoteAbbandono, LaNotaSalvataDaUnAltraFinestraNonVieneSovrascritta) {
    fatturaConNote(5, 2);
    for (const bool chiudendo : {false, true}) {
        SCOPED_TRACE(chiudendo ? "closing" : "Annulla");
        QPointer<EditorDocumento> a = inModifica(5);
        scriviNota(*a, "Di A");
        EditorDocumento* b = inModifica(5);
        const QString diB = chiudendo ? "Di B, seconda" : "Di B";
        scriviNota(*b, diB);
        ASSERT_TRUE(salva(*b).isEmpty());
        const QString salvate = note(5);
        ASSERT_EQ(salvate, "1:" + diB + " 2:Nota 2");
        {
            RisposteProva r;
            clicStrumento(*a, 3);
            ASSERT_EQ(r.richieste.size(), 1);
            EXPECT_EQ(r.richieste[0].testo, "Il documento è stato modificato da un'altra postazione: chiudere e "
                                            "riaprire per vedere le modifiche.");
        }
        EXPECT_TRUE(a->inModifica());
        EXPECT_EQ(note(5), salvate);
        EXPECT_EQ(scriviNota(*a, "Di A"), "Di A") << "the refused save lost the window's note";
        abbandona(*a, chiudendo);
        EXPECT_FALSE(a->inModifica());
        EXPECT_EQ(note(5), salvate);
        delete a.data();
    }
    // The Insert key of a window in browse mode stores a text row at once, the notes after it moved:
    // an edit started before finds the invoice changed at its save and stores nothing over it.
    EditorDocumento* a = inModifica(5);
    scriviNota(*a, "Di A", 2);
    EditorDocumento* b = nuovaFinestra();
    apri(*b, 5);
    b->show();
    tasto(b->Fg1, 1, "Descrizione", Qt::Key_Insert);
    const QString spostate = note(5);
    ASSERT_EQ(spostate, "1:Di B, seconda 3:Nota 2");
    {
        RisposteProva r;
        clicStrumento(*a, 3);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_TRUE(r.richieste[0].testo.startsWith("Il documento è stato modificato da un'altra postazione"));
    }
    EXPECT_EQ(note(5), spostate);
}

// Notes of rows typed, removed and renumbered, in a new invoice and in a stored one: "Salva"
// stores each note under its row's final number, and a removed row's note goes; the abandon
// stores nothing.
TEST_P(NoteAbbandono, RigheEliminateERinumerateSalvateOAbbandonateConLeLoroNote) {
    struct Caso {
        bool nuovo;
        bool salva;
    };
    fatturaConNote(5, 3);
    const QString prima = note(5);
    for (const Caso& c : {Caso{true, true}, Caso{true, false}, Caso{false, true}, Caso{false, false}}) {
        SCOPED_TRACE(std::string(c.nuovo ? "new" : "stored") + (c.salva ? ", saved" : ", abandoned"));
        EditorDocumento* f = nullptr;
        if (c.nuovo) {
            f = nuovaFinestra();
            f->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
            clicStrumento(*f, 0);
            ASSERT_TRUE(f->inModifica());
            sceltaCliente(*f);
            for (int r = 1; r <= 3; ++r) {
                if (r > 1)
                    f->ActiveBar22->Tools(0).trigger();
                scriviCella(f->Fg1, r, "Articolo", "A1");
                scriviCella(f->Fg1, r, "Qta", "1");
                scriviCella(f->Fg1, r, "CodIVA", "22");
                EXPECT_EQ(scriviNota(*f, QString("Nota %1").arg(r), r), "Dal catalogo");
            }
        } else {
            f = inModifica(5);
        }
        const qlonglong id = f->ID.toLongLong();
        // Row 1 removed with its note: rows 2 and 3 become 1 and 2, and their notes follow.
        f->Fg1->setRow(1);
        f->ActiveBar22->Tools(1).trigger();
        ASSERT_EQ(f->Fg1->Rows(), 3);
        EXPECT_EQ(scriviNota(*f, "Nota 3", 2), "Nota 3");
        EXPECT_EQ(note(5), prima);
        if (c.salva) {
            const QStringList detti = salva(*f);
            ASSERT_TRUE(detti.isEmpty()) << detti.join('\n').toStdString();
            EXPECT_EQ(note(int(id)), "1:Nota 2 2:Nota 3");
            EXPECT_EQ(conta(QString("SELECT IDRiga FROM %1 WHERE IDDoc = :id").arg(tabelle().righe), {{"id", id}}),
                      2);
            if (!c.nuovo) {
                // The stored invoice as the case found it, for the next cases.
                sql("DELETE FROM Note WHERE IDDoc = 5");
                sql(QString("DELETE FROM %1 WHERE IDDoc = 5").arg(tabelle().righe));
                sql(QString("DELETE FROM %1 WHERE IDDoc = 5").arg(tabelle().piede));
                sql(QString("DELETE FROM %1 WHERE IDDoc = 5").arg(tabelle().testa));
                fatturaConNote(5, 3);
            }
        } else {
            abbandona(*f, false);
            EXPECT_EQ(note(int(id)), c.nuovo ? "" : prima);
            if (c.nuovo) {
                EXPECT_EQ(teste(id), 0);
            }
        }
        f->close();
    }
}

FINESTRE_FATTURE(NoteAbbandono);

} // namespace

// The server stops during an edit: a new invoice's reserved head, which a stopped server cannot
// remove, does not keep its window open: that it stays behind is told once, and the housekeeping of
// the workstation's own reservations removes it. The edit of a stored invoice that stored nothing
// meanwhile needs nothing of the server: closing the program (the main window, then the invoice
// window's abandon, each confirmed) closes both with no other message, and the stored note is as
// it was.
TEST_F(ServerFermato, ConIlServerFermoLaModificaSiAbbandonaEIlProgrammaSiChiude) {
    ServerProprio& server = *m_server;
    const ParametriConnessione p = server.parametri();
    QN7Form form;
    QPointer<EditorDocumento> f = fatturaDaSalvare(form, p);
    ASSERT_NO_FATAL_FAILURE(mostraESalva(f));
    const Parametri id{{"id", f->ID}};
    form.EseguiQuery("UPDATE VEN_Rows SET CodArt = 'A1' WHERE IDDoc = :id", id);
    form.EseguiQuery("INSERT INTO Note (IDDoc, IDRiga, TipoTab, NoteArticoli) VALUES (:id, 1, 1, 'Nota salvata')",
                     id);
    const QString nota = "SELECT NoteArticoli FROM Note WHERE IDDoc = :id AND IDRiga = 1 AND TipoTab = 1";

    clicca(f, 0);
    ASSERT_TRUE(f->inModifica());
    const qlonglong nuovo = f->ID.toLongLong();
    server.ferma();
    {
        RisposteProva r({Messaggi::OK});
        f->close();
        ASSERT_EQ(r.richieste.size(), 2) << testi(r.richieste);
        EXPECT_EQ(r.richieste[1].intestazione, "Il server PostgreSQL non risponde:");
        EXPECT_TRUE(r.richieste[1].testo.contains("La registrazione nuova è stata abbandonata senza salvare nulla."))
            << testi(r.richieste);
        EXPECT_FALSE(r.richieste[1].testo.contains("Error"));
    }
    EXPECT_FALSE(f->isVisible());
    EXPECT_FALSE(f->inModifica());
    ASSERT_TRUE(server.avvia());
    const QString riservata = "SELECT COUNT(*) AS n FROM VEN_Head WHERE IDDoc = :id AND IDAnagrafica IS NULL";
    EXPECT_EQ(form.GetTesto(riservata, "n", {{"id", nuovo}}), "1");
    // The housekeeping, standing in for this workstation's stopped process.
    Riservazioni::pulisci(form, "VEN_Head", "IDAnagrafica", true);
    EXPECT_EQ(form.GetTesto(riservata, "n", {{"id", nuovo}}), "0");

    // The stored invoice, its note changed in an edit, then the server stops.
    f->show();
    f->ID = id.value("id");
    objForm().RSxModifica(f, DocumentiVendita::queryDocumento(), {{"ID", f->ID}});
    QPointer<Principale> principale = new Principale();
    principale->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(principale));
    clicca(f, 1);
    ASSERT_TRUE(f->inModifica());
    DescrizioneSpec::impostaAzioneModale([](DescrizioneSpec& d) {
        QTest::keyClicks(d.Text1, " cambiata");
        QTest::mouseClick(d.Command1, Qt::LeftButton);
    });
    f->Fg1->setRow(1);
    f->Fg1->setCol(f->Fg1->ColIndex("Articolo"));
    QTest::keyClick(f->Fg1, Qt::Key_F12);
    DescrizioneSpec::impostaAzioneModale({});
    server.ferma();
    {
        RisposteProva r({Messaggi::OK, Messaggi::OK});
        EXPECT_TRUE(principale->close());
        ASSERT_EQ(r.richieste.size(), 2) << testi(r.richieste);
        EXPECT_EQ(r.richieste[0].testo, "Confermi la chiusura del programma?");
        EXPECT_EQ(r.richieste[1].testo, "Si desidera abbandonare la registrazione?");
    }
    EXPECT_FALSE(f->isVisible());
    EXPECT_FALSE(principale->isVisible());
    delete principale.data();
    delete f.data();
    ASSERT_TRUE(server.avvia());
    EXPECT_EQ(form.GetTesto(nota, "NoteArticoli", id), "Nota salvata");
    chiudiAzienda(p);
}
