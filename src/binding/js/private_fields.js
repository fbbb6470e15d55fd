// The base class of the module's own classes that keep private fields on objects made from
// a class's prototype. Its constructor hands back the object it is given, so that a subclass
// whose constructor calls `super(object)` installs its private fields on that object rather
// than on one of its own making (the return-override trick). Only the script that declares
// the subclass can read or write those fields, so no other object passes for one of its.
(function () {
  'use strict';
  return class PrivateFieldsOn {
    constructor(object) {
      return object;
    }
  };
})
