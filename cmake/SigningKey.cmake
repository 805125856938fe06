# Resolves KORU_SIGNING_PUBLIC_KEY. A release sets it; a development build makes its own Ed25519 key
# pair once, in the build tree, so that no private key ever needs to be committed.
set(KORU_DEV_SIGNING_KEY "${CMAKE_BINARY_DIR}/dev-signing-key.pem")
if(KORU_SIGNING_PUBLIC_KEY STREQUAL "")
  find_program(OPENSSL_EXECUTABLE openssl REQUIRED)
  if(NOT EXISTS ${KORU_DEV_SIGNING_KEY})
    execute_process(COMMAND ${OPENSSL_EXECUTABLE} genpkey -algorithm ed25519 -out ${KORU_DEV_SIGNING_KEY}
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "could not make the development signing key")
    endif()
  endif()
  # The DER form of an Ed25519 public key ends with the 32 raw key bytes.
  execute_process(COMMAND ${OPENSSL_EXECUTABLE} pkey -in ${KORU_DEV_SIGNING_KEY} -pubout -outform DER
                  OUTPUT_FILE ${CMAKE_BINARY_DIR}/dev-signing-key.pub.der RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "could not read the development signing key")
  endif()
  file(READ ${CMAKE_BINARY_DIR}/dev-signing-key.pub.der der HEX)
  string(LENGTH "${der}" len)
  math(EXPR start "${len} - 64")
  string(SUBSTRING "${der}" ${start} 64 KORU_EFFECTIVE_PUBLIC_KEY)
  set(KORU_HAS_DEV_KEY 1)
else()
  set(KORU_EFFECTIVE_PUBLIC_KEY "${KORU_SIGNING_PUBLIC_KEY}")
  set(KORU_HAS_DEV_KEY 0)
endif()
