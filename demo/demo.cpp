// The demonstration door.
