// one of too many
