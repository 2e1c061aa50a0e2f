#pragma once

#include "Connessioni.h"

#include <functional>

// One database transaction on the shared connection of a set of connection fields. Every
// statement run meanwhile through the same fields (by QN7Form, a recordset, a grid) is part
// of it. Guards nest: only the outermost one commits; a guard left without conferma() rolls
// the whole transaction back, and the outer conferma() then throws.
class Transazione {
public:
    explicit Transazione(const ParametriConnessione& conn);
    ~Transazione();
    Transazione(const Transazione&) = delete;
    Transazione& operator=(const Transazione&) = delete;

    void conferma();

    // Runs corpo in a transaction on these fields and commits it (as part of the one already
    // open, if any). When the outermost one fails because a kept statement's plan no longer fits
    // a table another workstation changed (PostgreSQL: "cached plan must not change result
    // type"), it is rolled back, ripristina puts back what corpo changed outside the database,
    // and corpo runs once more on freshly prepared statements.
    static void esegui(const ParametriConnessione& conn, const std::function<void()>& corpo,
                       const std::function<void()>& ripristina = {});

    // Runs f once the outermost transaction open on these connection fields commits (at once
    // when none is open); dropped if it rolls back. Lets in-memory state follow the database.
    static void dopoConferma(const ParametriConnessione& conn, std::function<void()> f);

    // For tests: f runs on this thread right after every outermost commit, before anything the
    // committing code does next (a server that goes away just then); none when empty.
    static void impostaDopoOgniConferma(std::function<void()> f);

private:
    ParametriConnessione m_conn;
    QString m_nome;
    bool m_chiusa = false;
};
