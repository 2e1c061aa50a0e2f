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

    // Runs f once the outermost transaction open on these connection fields commits (at once
    // when none is open); dropped if it rolls back. Lets in-memory state follow the database.
    static void dopoConferma(const ParametriConnessione& conn, std::function<void()> f);

private:
    ParametriConnessione m_conn;
    QString m_nome;
    bool m_chiusa = false;
};
