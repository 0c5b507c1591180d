// A module that holds only resources (its functions are none): opened as data, never run.
